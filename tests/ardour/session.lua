-- One step of the Ardour test, run by ardour7-lua (see ardour-test.sh). Environment:
--   QUILLON_STEP     "create": new session, track of clicks, Quillon inserted, its fresh values
--                    read, parameters set through Ardour, saved, exported;
--                    "reopen": the saved session loaded, values read, exported;
--                    "dry": the saved session with Quillon switched off, exported;
--                    "automate": the saved session with a DelayTime lane played back, exported.
--   QUILLON_FORMAT   LV2, VST3 or VST2
--   QUILLON_WORK     the test's folder (session inside it, exports written to it)
--   QUILLON_SETTINGS "Name=value,..." the values set through Ardour in the create step
--   QUILLON_PRESET   a preset's label: in the create step Quillon is made with Ardour loading that
--                    preset (from the LV2 bundle's presets) instead of the settings
-- Results are appended to $QUILLON_WORK/results.txt as they come, one "key value..." per line:
-- Ardour 7.3 sometimes aborts while freeing an exporter after the file is complete.

local step = os.getenv ("QUILLON_STEP")
local format = os.getenv ("QUILLON_FORMAT")
local work = os.getenv ("QUILLON_WORK")
local settings = os.getenv ("QUILLON_SETTINGS") or ""
local preset = os.getenv ("QUILLON_PRESET") or ""
local names = { "DelayTime", "DelayFeedback", "Mode", "Balance", "PingPong", "HighCut", "LowCut", "DryWet", "Gain" }
local rate = 48000
local range_end = 24 * rate -- both clicks (10 s and 22 s) and their first echoes
local automation_switch = 12 * rate

local results = assert (io.open (work .. "/results.txt", "a"))
local function result (...)
	results:write (table.concat ({ ... }, " "), "\n")
	results:flush ()
end

local function fail (message)
	result ("error", message)
	print ("error: " .. message)
	os.exit (1)
end

local function wait_for (what, condition)
	for _ = 1, 100 do
		if condition () then
			return
		end
		ARDOUR.LuaAPI.usleep (100000)
	end
	fail ("timed out waiting for " .. what)
end

-- One export per step, the step's last action: Ardour 7.3 sometimes corrupts its heap in an export
-- and aborts soon after (also with no plug-in loaded), so everything else is done and saved first.
local exporter = nil
local function export (name, last_sample)
	if exporter == nil then
		exporter = Session:simple_export ()
		if not exporter:set_preset ("6a0d4f52-2f7e-4c1b-9d0e-51a1e0c0ffee") then
			fail ("export preset not found")
		end
		exporter:set_folder (work)
	end
	exporter:set_name (name)
	exporter:set_range (0, last_sample)
	if not exporter:run_export () then
		fail ("export " .. name .. " failed")
	end
	result ("exported", name)
end

local plugin_types = { LV2 = ARDOUR.PluginType.LV2, VST3 = ARDOUR.PluginType.VST3, VST2 = ARDOUR.PluginType.LXVST }

-- Quillon's nine parameters as Ardour lists them: name -> parameter number for LuaAPI; and
-- name -> the plug-in's own parameter id, which names its automation control.
local function parameters (proc)
	local plugin = proc:to_insert ():plugin (0)
	local found, ids, n = {}, {}, 0
	local listed = {}
	for j = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_control (j) then
			if plugin:parameter_is_input (j) then
				local label = plugin:parameter_label (j)
				found[label] = n
				ids[label] = j
				table.insert (listed, label)
			end
			n = n + 1
		end
	end
	result ("listed", table.concat (listed, ","))
	for _, name in ipairs (names) do
		if found[name] == nil then
			fail ("Ardour does not list " .. name)
		end
	end
	return found, ids
end

local function report_values (label, proc, found)
	local values = {}
	for _, name in ipairs (names) do
		local _, _, pd = ARDOUR.LuaAPI.plugin_automation (proc, found[name])
		table.insert (values, string.format ("%s=%.9g", name, ARDOUR.LuaAPI.get_processor_param (proc, found[name], true)))
		if label == "fresh" then
			result ("range", name, string.format ("%.9g %.9g %.9g", pd.lower, pd.upper, pd.normal))
		end
	end
	result ("values", label, table.concat (values, ","))
end

local function open_saved ()
	if load_session (work .. "/session", "quillon") == nil then
		fail ("session not loaded")
	end
end

local function track ()
	local t = Session:route_by_name ("Clicks")
	if t:isnil () then
		fail ("track not found")
	end
	return t
end

local function quillon (t)
	local proc = t:nth_plugin (1)
	if proc:isnil () or proc:display_name () ~= "Quillon" then
		fail ("Quillon is not the track's second plug-in")
	end
	return proc
end

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
if backend:isnil () then
	fail ("no dummy backend")
end
backend:set_buffer_size (1024)

if step == "create" then
	if create_session (work .. "/session", "quillon", rate) == nil then
		fail ("session not created")
	end
	local tl = Session:new_audio_track (2, 2, nil, 1, "Clicks", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false)
	local t = tl:front ()
	local clicks = ARDOUR.LuaAPI.new_luaproc (Session, "Quillon Test Clicks")
	if clicks:isnil () then
		fail ("click generator not found")
	end
	t:add_processor_by_index (clicks, 0, nil, true)

	-- The values are set before the plug-in joins the track, so that it runs with them from its
	-- first block, as it does after the re-opening: the delay's glide then takes the same path
	-- in both and the two exports can be compared sample for sample.
	local proc = ARDOUR.LuaAPI.new_plugin (Session, "Quillon", plugin_types[format], preset)
	if proc:isnil () then
		fail ("Ardour cannot find Quillon as " .. format)
	end
	local found = parameters (proc)
	if preset ~= "" then
		local plugin = proc:to_insert ():plugin (0)
		local record = plugin:preset_by_label (preset)
		if not record.valid then
			fail ("Ardour lists no preset " .. preset)
		end
		result ("preset", record.uri)
		if plugin:last_preset ().label ~= preset then
			fail ("Ardour did not load the preset " .. preset .. " (last: " .. plugin:last_preset ().label .. ")")
		end
	end
	report_values ("fresh", proc, found)
	for name, value in settings:gmatch ("(%w+)=([%d.]+)") do
		if not ARDOUR.LuaAPI.set_processor_param (proc, found[name], tonumber (value)) then
			fail ("Ardour refused " .. name)
		end
	end
	t:add_processor_by_index (proc, 1, nil, true)
	proc = quillon (t)
	report_values ("set", proc, parameters (proc))

	-- A new track's outputs are connected in the background.
	wait_for ("the track's outputs", function ()
		return t:output ():audio (0):connected () and t:output ():audio (1):connected ()
	end)
	Session:save_state ("", false, false, false, false, false)
	result ("saved")
	export ("wet", range_end)
elseif step == "reopen" then
	open_saved ()
	local proc = quillon (track ())
	report_values ("reopened", proc, parameters (proc))
	export ("reopened", range_end)
elseif step == "dry" then
	-- The clicks as Ardour delivers them to Quillon: the same session with Quillon switched off.
	open_saved ()
	local proc = quillon (track ())
	proc:deactivate ()
	wait_for ("Quillon to be off", function () return not proc:active () end)
	export ("dry", range_end)
elseif step == "automate" then
	-- DelayTime's lane: a step from the set value to 0.75 at 12 s, played back.
	open_saved ()
	local proc = quillon (track ())
	local found, ids = parameters (proc)
	local al, cl, _ = ARDOUR.LuaAPI.plugin_automation (proc, found["DelayTime"])
	local control = proc:to_automatable ():automation_control (
		Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, ids["DelayTime"]), false)
	if control:isnil () then
		fail ("no automation control for DelayTime")
	end
	if al:isnil () then
		fail ("no automation list for DelayTime")
	end
	local first = ARDOUR.LuaAPI.get_processor_param (proc, found["DelayTime"], true)
	cl:set_interpolation (Evoral.InterpolationStyle.Discrete)
	cl:add (Temporal.timepos_t (0), first, false, false)
	cl:add (Temporal.timepos_t (automation_switch), 0.75, false, false)
	control:set_automation_state (ARDOUR.AutoState.Play)
	result ("automation", string.format ("%.9g", first), "0.75", automation_switch)
	export ("automated", range_end)
else
	fail ("unknown step " .. tostring (step))
end

result ("done", step)
close_session ()
