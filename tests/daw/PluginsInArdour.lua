-- The plug-in in a real DAW: run by Ardour's headless session runner (ardour7-lua) from
-- run-ardour-test.sh, in two processes as a user would work across a restart:
--
--   ardour7-lua PluginsInArdour.lua create <session folder> <VST3 name> <LV2 URI>
--   ardour7-lua PluginsInArdour.lua reload <session folder> <VST3 name> <LV2 URI>
--
-- "create" makes a session on the "None (Dummy)" backend, puts the VST3 and the LV2 on stereo
-- tracks fed by the backend's test input, checks the level through each, sets a module's drive,
-- mix and out through the host and checks the level again, and saves. "reload" opens the saved
-- session and checks that both plug-ins came back with their state. Each phase reports the DSP
-- time Ardour measures per plug-in and ends with "PHASE <name> PASSED" or a failure.
--
-- Ardour reaches the VST3's parameters as plug-in parameters normalised to 0..1. The LV2 has no
-- control ports for them: the framework publishes them as LV2 patch properties, which Ardour 7
-- offers as property controls in the parameters' own units (sent to the plug-in as patch:Set).
--
-- The levels are peak levels from the tracks' own meters, once at the track input and once after
-- the fader (the plug-in sits in between; fader and trim stay at 0 dB).

local phase, sessionDir, vst3Name, lv2Uri = arg[1], arg[2], arg[3], arg[4]
local SESSION_NAME = "scorvane"
local SAMPLE_RATE = 48000
local BLOCK_SIZE = 512

-- The dummy backend's test input: system capture port i carries a steady sine of
-- 1000 * 2^((i - 5) / 3) Hz at -18 dBFS peak; ports 5 and 6 are 1 kHz and 1.26 kHz.
local TEST_INPUT = "Sine Wave 1K, 1/3 Oct"
local INPUT_PORTS = { "system:capture_5", "system:capture_6" }

-- Audio time for a meter point change and the plug-in's parameter smoothing (20 ms) to settle,
-- and the meter's window (hundreds of periods of the test tones). Counted in samples the engine
-- has processed, not in wall-clock time, so that a busy machine makes the test slower, not wrong.
local SETTLE_SAMPLES = SAMPLE_RATE // 4
local WINDOW_SAMPLES = SAMPLE_RATE // 2
local WALL_CLOCK_LIMIT_MS = 30000

-- At the engine's defaults the chain is transparent: its filters sit at the ends of the audio
-- band, the 2x oversampler's passband ripple is a few thousandths of a dB at 1 kHz, and reading
-- a sampled sine's peak after the oversampler's fractional delay costs at most 0.02 dB. 0.1 dB is
-- the tolerance the real-host test uses too.
local LINEAR_TOLERANCE_DB = 0.1
-- With drive the output carries harmonics (the cubic's third harmonic is 2 % of the fundamental
-- at +12 dB drive); the oversampler's filters shift their phase slightly against the fundamental,
-- which moves the waveform's peak by up to about 0.1 dB more. The cases below lie 3 dB and more
-- apart, so this tolerance still tells every setting from its neighbours.
local DRIVEN_TOLERANCE_DB = 0.25

local failures = 0

local function say(text)
	io.stderr:write(text, "\n")
end

local function check(ok, text)
	say((ok and "ok    " or "FAIL  ") .. text)
	if not ok then
		failures = failures + 1
	end
end

local function db(gain)
	return 20 * math.log(gain, 10)
end

-- The "Soft Clip" module's default type "Cubic": 1.5 x - 0.5 x^3, clipped at +-1.
local function cubic(x)
	if x >= 1 then
		return 1
	elseif x <= -1 then
		return -1
	end
	return 1.5 * x - 0.5 * x * x * x
end

-- A module mixes its shaped band back as (x + (shaped - band) * mix) * out. With the band at its
-- default full range the band is the input itself, so a sine of peak A comes out as
-- out * ((1 - mix) * A sin + mix * cubic(drive * A sin)). Both terms are odd, monotonic in the
-- sine and peak at the same instant, so the output's peak is the same sum of their peaks.
local function expectedGainDb(inputPeak, setting)
	local drive = 10 ^ (setting.drive / 20)
	local mix = setting.mix / 100
	local out = 10 ^ (setting.out / 20)
	local outputPeak = out * ((1 - mix) * inputPeak + mix * cubic(drive * inputPeak))
	return db(outputPeak / inputPeak)
end

-- The "Soft Clip" module's drive, mix and out as each format shows them to the host.
local SOFT_CLIP = {
	{ key = "drive", vst3Label = "Soft Clip In", lv2Symbol = "m4drive", low = 0, high = 24 },
	{ key = "mix", vst3Label = "Soft Clip Mix", lv2Symbol = "m4mix", low = 0, high = 100 },
	{ key = "out", vst3Label = "Soft Clip Out", lv2Symbol = "m4out", low = -24, high = 24 },
}

-- Each case differs from the one before in one way; the last is the state that is saved.
local DRIVEN_CASES = {
	{ what = "out alone is a plain gain", drive = 0, mix = 0, out = -6 },
	{ what = "full mix, no drive: the cubic's small-signal slope", drive = 0, mix = 100, out = 0 },
	{ what = "full mix, +12 dB drive, -6 dB out", drive = 12, mix = 100, out = -6 },
	{ what = "half mix, +12 dB drive, -6 dB out", drive = 12, mix = 50, out = -6 },
}
local SAVED_SETTING = DRIVEN_CASES[#DRIVEN_CASES]

local function startEngine()
	-- New tracks are wired to the test input by hand; Ardour's own wiring of new track inputs to
	-- the first free capture ports would run late and add a second tone to a channel.
	ARDOUR.config():set_input_auto_connect(ARDOUR.AutoConnectOption.ManualConnect)
	local backend = AudioEngine:set_backend("None (Dummy)", "", "")
	assert(not backend:isnil(), "Ardour has no dummy backend")
	assert(backend:set_device_name(TEST_INPUT) == 0, "the dummy backend has no device '" .. TEST_INPUT .. "'")
	assert(backend:set_buffer_size(BLOCK_SIZE) == 0, "the dummy backend refuses " .. BLOCK_SIZE .. " samples")
end

local function feedTestInput(track)
	track:input():disconnect_all(nil)
	for channel, port in ipairs(INPUT_PORTS) do
		assert(track:input():audio(channel - 1):connect(port) == 0, "cannot connect " .. port)
	end
	-- Input monitoring whether the transport rolls or not: the plug-in always hears the input.
	track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
end

local function addTrackWithPlugin(name, pluginId, pluginType)
	local tracks = Session:new_audio_track(2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true)
	assert(tracks:size() == 1, "cannot create the track " .. name)
	local track = tracks:front()
	feedTestInput(track)

	local plugin = ARDOUR.LuaAPI.new_plugin(Session, pluginId, pluginType, "")
	assert(not plugin:isnil(), "Ardour does not find the plug-in " .. pluginId)
	assert(track:add_processor_by_index(plugin, 0, nil, true) == 0, "cannot insert " .. pluginId .. " on " .. name)
	return track
end

local function pluginOn(track)
	local plugin = track:nth_plugin(0)
	assert(not plugin:isnil(), "no plug-in on the track " .. track:name())
	return plugin
end

local function waitForAudio(samples)
	local start = AudioEngine:processed_samples()
	local waitedMs = 0
	while AudioEngine:processed_samples() - start < samples do
		assert(waitedMs < WALL_CLOCK_LIMIT_MS, "the dummy backend stopped processing")
		ARDOUR.LuaAPI.usleep(10000)
		waitedMs = waitedMs + 10
	end
end

local function peakLevels(track, meterPoint)
	track:set_meter_point(meterPoint, false)
	waitForAudio(SETTLE_SAMPLES)
	local meter = track:peak_meter()
	meter:reset_max()
	waitForAudio(WINDOW_SAMPLES)
	return {
		meter:meter_level(0, ARDOUR.MeterType.MeterPeak),
		meter:meter_level(1, ARDOUR.MeterType.MeterPeak),
	}
end

-- Per channel: the input peak (linear) and the plug-in's gain in dB.
local function measure(track)
	local input = peakLevels(track, ARDOUR.MeterPoint.MeterInput)
	local output = peakLevels(track, ARDOUR.MeterPoint.MeterPostFader)
	local result = {}
	for channel = 1, 2 do
		result[channel] = { inputPeak = 10 ^ (input[channel] / 20), gainDb = output[channel] - input[channel] }
	end
	return result
end

-- The test tones reach the plug-in as they leave the backend, each alone on its channel.
local INPUT_PEAK_DB = -18
local function checkInput(m, what, channel)
	check(math.abs(db(m.inputPeak) - INPUT_PEAK_DB) <= LINEAR_TOLERANCE_DB,
		string.format("%s, channel %d: the track input reads %.2f dBFS, the test tone's %d dBFS", what, channel,
			db(m.inputPeak), INPUT_PEAK_DB))
end

local function checkGain(track, what, expected, tolerance)
	for channel, m in ipairs(measure(track)) do
		checkInput(m, what, channel)
		local want = expected(m.inputPeak)
		check(math.abs(m.gainDb - want) <= tolerance,
			string.format("%s, channel %d: gain %+.3f dB, expected %+.3f dB +-%.2f (input %.2f dBFS)",
				what, channel, m.gainDb, want, tolerance, db(m.inputPeak)))
	end
end

local function reportDspTime(track, what)
	local insert = pluginOn(track):to_insert()
	local ok, stats = insert:get_stats(0, 0, 0.0, 0.0)
	if not ok then
		say(string.format("DSP time %s (%s): not measured", track:name(), what))
		return
	end
	local cycleUs = BLOCK_SIZE / SAMPLE_RATE * 1e6
	say(string.format("DSP time %s (%s): %.0f us average, %d us min, %d us max, sd %.0f us per %d-sample cycle at %d Hz"
		.. " = %.2f %% of the %.2f ms cycle",
		track:name(), what, stats[3], stats[1], stats[2], stats[4], BLOCK_SIZE, SAMPLE_RATE,
		100 * stats[3] / cycleUs, cycleUs / 1000))
end

local function parameterIndex(plugin, label)
	for i = 0, plugin:parameter_count() - 1 do
		if plugin:parameter_label(i) == label then
			return i
		end
	end
	error("the VST3 shows no parameter '" .. label .. "'")
end

-- Per key of SOFT_CLIP: the host's control of it, set and read in parameter units.
local function softClipControls(track)
	local processor = pluginOn(track)
	local plugin = processor:to_insert():plugin(0)
	local controls = {}

	if plugin:get_info().type == ARDOUR.PluginType.VST3 then
		for _, parameter in ipairs(SOFT_CLIP) do
			local index = parameterIndex(plugin, parameter.vst3Label)
			local span = parameter.high - parameter.low
			controls[parameter.key] = {
				name = parameter.vst3Label,
				set = function(value)
					return ARDOUR.LuaAPI.set_processor_param(processor, index, (value - parameter.low) / span)
				end,
				get = function()
					return parameter.low + span * ARDOUR.LuaAPI.get_processor_param(processor, index, true)
				end,
			}
		end
		return controls
	end

	local automatable = processor:to_automatable()
	local byName = {}
	for automated in automatable:all_automatable_params():iter() do
		local control = automatable:automation_control(automated, false)
		byName[control:name()] = control
	end
	for _, parameter in ipairs(SOFT_CLIP) do
		local control = byName["property-" .. lv2Uri .. ":" .. parameter.lv2Symbol]
		assert(control, "Ardour offers no property control for the LV2's " .. parameter.lv2Symbol)
		controls[parameter.key] = {
			name = parameter.lv2Symbol,
			set = function(value)
				control:set_value(value, PBD.GroupControlDisposition.NoGroup)
				return true
			end,
			get = function()
				return control:get_value()
			end,
		}
	end
	return controls
end

local function checkControlsRead(track, setting, what)
	local controls = softClipControls(track)
	for _, parameter in ipairs(SOFT_CLIP) do
		local control = controls[parameter.key]
		local value = control.get()
		check(math.abs(value - setting[parameter.key]) <= 0.01,
			string.format("%s %s: the host reads %s as %.2f, expected %.2f", track:name(), what, control.name, value,
				setting[parameter.key]))
	end
end

local function setSoftClip(track, setting)
	local controls = softClipControls(track)
	for _, parameter in ipairs(SOFT_CLIP) do
		assert(controls[parameter.key].set(setting[parameter.key]), "the host refused " .. controls[parameter.key].name)
	end
	checkControlsRead(track, setting, "set " .. setting.what)
end

local function describe(track, setting)
	return string.format("%s %s (drive %+d dB, mix %d %%, out %+d dB)", track:name(), setting.what, setting.drive,
		setting.mix, setting.out)
end

local function checkSetting(track, setting, prefix)
	local tolerance = setting.mix == 0 and LINEAR_TOLERANCE_DB or DRIVEN_TOLERANCE_DB
	checkGain(track, prefix .. describe(track, setting), function(peak) return expectedGainDb(peak, setting) end, tolerance)
end

local function linearUnity()
	return 0
end

local function createPhase()
	assert(create_session(sessionDir, SESSION_NAME, SAMPLE_RATE), "cannot create a session in " .. sessionDir)
	local tracks = {
		addTrackWithPlugin("VST3", vst3Name, ARDOUR.PluginType.VST3),
		addTrackWithPlugin("LV2", lv2Uri, ARDOUR.PluginType.LV2),
	}

	for _, track in ipairs(tracks) do
		pluginOn(track):to_insert():clear_stats()
		checkGain(track, track:name() .. " at the engine's defaults", linearUnity, LINEAR_TOLERANCE_DB)
		reportDspTime(track, "defaults, 2x oversampling")

		for number, setting in ipairs(DRIVEN_CASES) do
			setSoftClip(track, setting)
			if number == #DRIVEN_CASES then
				pluginOn(track):to_insert():clear_stats()
			end
			checkSetting(track, setting, "")
		end
		reportDspTime(track, "Soft Clip driven, 2x oversampling")
	end

	check(Session:save_state("", false, false, false, false, false) == 0, "the session saves")
	close_session()
end

local function reloadPhase()
	assert(load_session(sessionDir, SESSION_NAME), "cannot load the session in " .. sessionDir)

	for _, expected in ipairs({ { "VST3", ARDOUR.PluginType.VST3 }, { "LV2", ARDOUR.PluginType.LV2 } }) do
		local track = Session:route_by_name(expected[1])
		assert(not track:isnil(), "the reloaded session lacks the track " .. expected[1])
		local info = pluginOn(track):to_insert():plugin(0):get_info()
		check(info.type == expected[2], string.format("%s holds the plug-in of its format again (%s)", track:name(),
			info.unique_id))

		-- Ardour restores the LV2's state through the LV2 state interface, but its property
		-- controls show only values it sent itself or the plug-in announced, and the framework's
		-- LV2 client announces none: after a reload they read 0 while the plug-in runs with the
		-- saved values. The audio below is what shows the LV2's state.
		if expected[2] == ARDOUR.PluginType.VST3 then
			checkControlsRead(track, SAVED_SETTING, "reloaded")
		else
			say("note  LV2 reloaded: Ardour's property controls read 0, the plug-in did not announce its restored values")
		end
		pluginOn(track):to_insert():clear_stats()
		checkSetting(track, SAVED_SETTING, "reloaded ")
		reportDspTime(track, "reloaded, Soft Clip driven, 2x oversampling")
	end

	close_session()
end

local phases = { create = createPhase, reload = reloadPhase }
assert(phases[phase] and sessionDir and vst3Name and lv2Uri,
	"usage: PluginsInArdour.lua create|reload <session folder> <VST3 name> <LV2 URI>")

startEngine()
local ran, problem = pcall(phases[phase])
if not ran then
	say("FAIL  " .. tostring(problem))
	failures = failures + 1
end

if failures == 0 then
	say("PHASE " .. phase .. " PASSED")
else
	say(string.format("PHASE %s FAILED: %d check(s) failed", phase, failures))
end
