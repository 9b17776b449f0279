// Reads a module's version resource back through Windows's own version API (under Wine in the
// tests) and checks every field against the product's table, and that nothing else is there.
//
// Usage: quillon_version_resource_check <module>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

namespace
{
// Failures are counted instead of ending the run, so one run lists each mismatch; wmain turns the
// count into the exit code.
int failures = 0;

void expect (bool ok, const char* what)
{
    if (! ok)
    {
        std::printf ("FAILED: %s\n", what);
        ++failures;
    }
}

// For printed messages only: characters from 128 up become '?', while the comparisons use the wide
// text.
std::string narrow (const std::wstring& text)
{
    std::string out;
    for (auto c : text)
        out += c < 128 ? static_cast<char> (c) : '?';
    return out;
}

// One node of the VS_VERSIONINFO tree: WORD wLength, wValueLength, wType; the key; padding to a
// 32-bit boundary; the value; padding; the children.
struct Node
{
    std::wstring key;
    // Points into the buffer that was parsed and owns nothing, so that buffer must outlive the
    // node.
    const BYTE* value = nullptr;
    // Counted in characters when type is 1 and in bytes otherwise, just as stored in the resource.
    WORD valueLength = 0;
    WORD type = 0;
    std::vector<Node> children;
};

// Rounds the offset from base, not the address itself, up to a multiple of 4, because the padding
// is counted from the start of the resource. Offset 38 becomes 41 & ~3 = 40, and 40 stays 40.
const BYTE* alignUp (const BYTE* p, const BYTE* base)
{
    return base + ((p - base + 3) & ~static_cast<ptrdiff_t> (3));
}

// Fills node from the block at p and calls itself for the children, passing this block's end as
// their limit so that no child can claim to reach past its parent. On false, node may be partly
// filled.
bool parseNode (const BYTE* base, const BYTE* p, const BYTE* limit, Node& node)
{
    if (limit - p < 6)
        return false;

    // Copied out with memcpy, which needs no alignment of p.
    WORD length, valueLength, type;
    std::memcpy (&length, p, 2);
    std::memcpy (&valueLength, p + 2, 2);
    std::memcpy (&type, p + 4, 2);
    const BYTE* end = p + length;
    if (length < 6 || end > limit)
        return false;

    const BYTE* q = p + 6;
    // The key has no stored length, so it is read up to its zero character or the end of the
    // block. For the root, 6 header bytes and the 16 characters of "VS_VERSION_INFO" with its zero
    // end at offset 38, and the value starts at 40.
    while (q + 2 <= end)
    {
        WCHAR c;
        std::memcpy (&c, q, 2);
        q += 2;
        if (c == 0)
            break;
        node.key += c;
    }

    q = alignUp (q, base);
    node.value = q;
    node.valueLength = valueLength;
    node.type = type;
    // Text values count characters, binary ones bytes.
    q += type == 1 ? valueLength * 2 : valueLength;
    q = alignUp (q, base);

    // Fewer than 6 bytes cannot hold another header, so such a remainder ends the list of
    // children.
    while (q + 6 <= end)
    {
        Node child;
        WORD childLength;
        std::memcpy (&childLength, q, 2);
        if (childLength == 0 || ! parseNode (base, q, end, child))
            return false;
        node.children.push_back (child);
        // A child's length does not count the padding after it, so the next sibling starts at the
        // rounded-up offset.
        q = alignUp (q + childLength, base);
    }

    return true;
}

// Stops at a zero character or after valueLength characters, so "1.1" reads the same whether its
// stored count is 3 or 4. Use it only on text nodes, where the length counts characters.
std::wstring textValue (const Node& node)
{
    std::wstring text;
    for (WORD i = 0; i < node.valueLength; ++i)
    {
        WCHAR c;
        std::memcpy (&c, node.value + 2 * i, 2);
        if (c == 0)
            break;
        text += c;
    }
    return text;
}

// Table keys are hexadecimal digits that may be written in either case; "0409fde9" and "0409FDE9"
// must land in the same table.
std::wstring upper (std::wstring text)
{
    for (auto& c : text)
        c = static_cast<WCHAR> (std::towupper (c));
    return text;
}
} // namespace

int wmain (int argc, wchar_t** argv)
{
    if (argc != 2)
    {
        std::printf ("usage: quillon_version_resource_check <module>\n");
        return 2;
    }

    const wchar_t* module = argv[1];
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW (module, &ignored);
    if (size == 0)
    {
        std::printf ("FAILED: no version resource in %s\n", narrow (module).c_str());
        return 1;
    }

    std::vector<BYTE> data (size);
    if (! GetFileVersionInfoW (module, 0, size, data.data()))
    {
        std::printf ("FAILED: GetFileVersionInfoW\n");
        return 1;
    }

    // The fixed part: file version 1.1.0.0, product version 0.0.0.0.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // The query hands back a pointer into data, so nothing is freed here and data must stay alive
    // and unresized.
    expect (VerQueryValueW (data.data(), L"\\", reinterpret_cast<void**> (&fixed), &fixedSize) && fixedSize >= sizeof (VS_FIXEDFILEINFO),
            "fixed file info present");
    // expect does not stop the run, so a missing block has to be skipped here before its fields
    // are read.
    if (fixed != nullptr)
    {
        expect (fixed->dwSignature == 0xFEEF04BD, "fixed file info signature");
        // MAKELONG takes the low word first: the high word of MS is the major number and the low
        // word the minor one, here both 1.
        expect (fixed->dwFileVersionMS == MAKELONG (1, 1) && fixed->dwFileVersionLS == MAKELONG (0, 0), "fixed file version 1.1.0.0");
        expect (fixed->dwProductVersionMS == 0 && fixed->dwProductVersionLS == 0, "fixed product version 0.0.0.0");
        std::printf ("fixed file version %u.%u.%u.%u, product version %u.%u.%u.%u\n",
                     HIWORD (fixed->dwFileVersionMS), LOWORD (fixed->dwFileVersionMS),
                     HIWORD (fixed->dwFileVersionLS), LOWORD (fixed->dwFileVersionLS),
                     HIWORD (fixed->dwProductVersionMS), LOWORD (fixed->dwProductVersionMS),
                     HIWORD (fixed->dwProductVersionLS), LOWORD (fixed->dwProductVersionLS));
    }

    // One translation: US English, code page 65001.
    WORD* translation = nullptr;
    UINT translationSize = 0;
    // The size is in bytes and one language and code page pair takes two WORDs, so 4 means exactly
    // one pair. The && order keeps translation from being read when the query fails.
    expect (VerQueryValueW (data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**> (&translation), &translationSize)
                && translationSize == 4 && translation[0] == 0x0409 && translation[1] == 65001,
            "one translation: language 0x0409, code page 65001");

    // The strings, as Windows looks them up.
    const std::map<std::wstring, std::wstring> expected {
        { L"CompanyName", L"Marrowfield" },
        { L"FileDescription", L"Quillon" },
        { L"FileVersion", L"1.1" },
        { L"ProductName", L"Quillon" },
        { L"ProductVersion", L"1.1" },
    };

    for (const auto& [key, value] : expected)
    {
        // The table name is the language and code page in hexadecimal: 0x0409, then 65001 =
        // 0xFDE9.
        const auto path = L"\\StringFileInfo\\0409FDE9\\" + key;
        wchar_t* found = nullptr;
        UINT length = 0;
        const bool present = VerQueryValueW (data.data(), path.c_str(), reinterpret_cast<void**> (&found), &length) && found != nullptr;
        // A wstring must not be built from a null pointer, so a missing string becomes empty text
        // and is reported below.
        const auto text = present ? std::wstring (found) : std::wstring();
        std::printf ("%s = \"%s\"\n", narrow (key).c_str(), narrow (text).c_str());
        expect (present && text == value, ("string " + narrow (key)).c_str());
    }

    // Nothing else: walk the raw tree and collect every string table and every string in it.
    Node root;
    // Lookups by name cannot reveal extra entries, which is why the same bytes are parsed a second
    // time by hand.
    const auto* base = data.data();
    expect (parseNode (base, base, base + size, root), "version resource tree well-formed");
    expect (root.key == L"VS_VERSION_INFO", "root key VS_VERSION_INFO");

    std::map<std::wstring, std::map<std::wstring, std::wstring>> tables;
    int stringFileInfos = 0, varFileInfos = 0;
    for (const auto& child : root.children)
    {
        if (child.key == L"StringFileInfo")
        {
            ++stringFileInfos;
            for (const auto& table : child.children)
                for (const auto& entry : table.children)
                    tables[upper (table.key)][entry.key] = textValue (entry);
        }
        else if (child.key == L"VarFileInfo")
        {
            // Only counted, since the translation inside was already checked through the API.
            ++varFileInfos;
        }
        else
        {
            expect (false, ("unexpected block " + narrow (child.key)).c_str());
        }
    }

    expect (stringFileInfos == 1 && varFileInfos == 1, "one StringFileInfo and one VarFileInfo");
    expect (tables.size() == 1 && tables.count (L"0409FDE9") == 1, "exactly one string table, 0409FDE9");
    // operator[] adds an empty table when the key is missing, so this has to come after the size
    // check above.
    expect (tables[L"0409FDE9"] == expected, "the string table holds exactly the five strings");

    std::printf ("%s\n", failures == 0 ? "version resource matches" : "version resource differs");
    return failures == 0 ? 0 : 1;
}
