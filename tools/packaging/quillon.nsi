; Quillon's Windows setup program (64-bit), built by tools/package.sh with NSIS:
;   makensis -DVERSION=1.1.0 -DDIST=<folder with Quillon.dll and Quillon.vst3> -DDOCS=<folder with
;            the README, LICENSE and notices> -DVST3_PRESETS=<folder of .vstpreset files>
;            -DVST2_PRESETS=<folder of .fxp files> -DUNINSTALL_LIST=<the .nsh tools/package.sh writes>
;            -DESTIMATED_SIZE_KB=<n> -DOUTFILE=<exe> tools/packaging/quillon.nsi
;
; It installs
;   the VST3 bundle     into C:\Program Files\Common Files\VST3\Quillon.vst3 (the folder VST3 hosts scan)
;   the VST2 Quillon.dll into a folder the user chooses (default C:\Program Files\VSTPlugins)
;   the documents, the uninstaller and the VST2 presets (.fxp) into C:\Program Files\Quillon
;   the VST3 presets    into Documents\VST3 Presets\Marrowfield\Quillon, where VST3 hosts list them
; and registers the uninstaller in Add/Remove Programs. "setup.exe /S" installs silently, "/D=<folder>"
; (last on the command line) chooses the VST2 folder. The uninstaller removes exactly the files the
; setup installed, then each folder the setup may have created if it is left empty.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!ifndef VERSION | DIST | DOCS | VST3_PRESETS | VST2_PRESETS | UNINSTALL_LIST | ESTIMATED_SIZE_KB | OUTFILE
  !error "VERSION, DIST, DOCS, VST3_PRESETS, VST2_PRESETS, UNINSTALL_LIST, ESTIMATED_SIZE_KB and OUTFILE must be defined (-D)"
!endif

!define PRODUCT "Quillon"
!define COMPANY "Marrowfield"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define SETTINGS_KEY "Software\${COMPANY}\${PRODUCT}"
!define DOCS_DIR "$PROGRAMFILES64\${PRODUCT}"
!define VST3_DIR "$COMMONFILES64\VST3"
!define PRESETS_PARENT "$DOCUMENTS\VST3 Presets"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${COMPANY} ${PRODUCT} ${VERSION}"
; The folder the user chooses on the directory page is the VST2 folder; an earlier choice is offered again.
InstallDir "$PROGRAMFILES64\VSTPlugins"
InstallDirRegKey HKLM "${SETTINGS_KEY}" "VST2Folder"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "GPL-3.0-or-later"

!define MUI_ABORTWARNING
!define MUI_DIRECTORYPAGE_TEXT_TOP "The VST3 plug-in goes into Common Files\VST3, where every VST3 host finds it. Choose the folder for the VST2 plug-in (Quillon.dll): the one your host scans for VST2 plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST2 plug-in folder"
!insertmacro MUI_PAGE_LICENSE "${DOCS}/LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${PRODUCT} is a 64-bit plug-in and needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Quillon"
  SetOverwrite on

  SetOutPath "${VST3_DIR}\${PRODUCT}.vst3"
  File /r "${DIST}/${PRODUCT}.vst3/*"

  SetOutPath "$INSTDIR"
  File "${DIST}/${PRODUCT}.dll"

  SetOutPath "${DOCS_DIR}"
  File "${DOCS}/README.md"
  File "${DOCS}/LICENSE"
  File "${DOCS}/THIRD-PARTY-NOTICES.md"
  File "${DOCS}/CHANGELOG.md"
  File "${DOCS}/RobotoRegular-LICENSE.txt"
  SetOutPath "${DOCS_DIR}\VST2 presets"
  File "${VST2_PRESETS}/*.fxp"
  WriteUninstaller "${DOCS_DIR}\Uninstall.exe"

  ; VST3 hosts list the presets of the user who installs, in that user's Documents.
  SetShellVarContext current
  SetOutPath "${PRESETS_PARENT}\${COMPANY}\${PRODUCT}"
  File "${VST3_PRESETS}/*.vstpreset"

  WriteRegStr HKLM "${SETTINGS_KEY}" "VST2Folder" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION} (VST3, VST2)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "${DOCS_DIR}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"${DOCS_DIR}\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"${DOCS_DIR}\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${ESTIMATED_SIZE_KB}
SectionEnd

!include "${UNINSTALL_LIST}"

Section "Uninstall"
  ReadRegStr $0 HKLM "${SETTINGS_KEY}" "VST2Folder"
  ${If} $0 != ""
    Delete "$0\${PRODUCT}.dll"
    RMDir "$0"
  ${EndIf}

  ; The bundle's files, listed when the setup was made; then its folders from the deepest up.
  !insertmacro RemoveVst3Bundle "${VST3_DIR}\${PRODUCT}.vst3"
  RMDir "${VST3_DIR}"

  SetShellVarContext current
  !insertmacro RemoveVst3Presets "${PRESETS_PARENT}\${COMPANY}\${PRODUCT}"
  RMDir "${PRESETS_PARENT}\${COMPANY}\${PRODUCT}"
  RMDir "${PRESETS_PARENT}\${COMPANY}"
  RMDir "${PRESETS_PARENT}"

  !insertmacro RemoveVst2Presets "${DOCS_DIR}\VST2 presets"
  RMDir "${DOCS_DIR}\VST2 presets"

  Delete "${DOCS_DIR}\README.md"
  Delete "${DOCS_DIR}\LICENSE"
  Delete "${DOCS_DIR}\THIRD-PARTY-NOTICES.md"
  Delete "${DOCS_DIR}\CHANGELOG.md"
  Delete "${DOCS_DIR}\RobotoRegular-LICENSE.txt"
  Delete "${DOCS_DIR}\Uninstall.exe"
  RMDir "${DOCS_DIR}"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKLM "Software\${COMPANY}"
SectionEnd
