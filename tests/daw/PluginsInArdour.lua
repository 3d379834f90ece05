-- The plug-in in a real DAW: run by Ardour's headless session runner (ardour7-lua) from
-- run-ardour-test.sh, in two processes as a user would work across a restart:
--
--   ardour7-lua PluginsInArdour.lua create <session folder> <VST3 name> <LV2 URI>
--   ardour7-lua PluginsInArdour.lua reload <session folder> <VST3 name> <LV2 URI>
--
-- "create" makes a session on the "None (Dummy)" backend, puts the VST3 and the LV2 on stereo
-- tracks fed by the backend's test input, checks the level through each, sets a module's drive,
-- mix and out on the VST3 through the host and checks the level again, and saves. "reload" opens
-- the saved session and checks that both plug-ins came back with their state. Each phase reports
-- the DSP time Ardour measures per plug-in and ends with "PHASE <name> PASSED" or a failure.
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

-- The VST3 shows every parameter normalised to 0..1 over its range.
local SOFT_CLIP = {
	drive = { label = "Soft Clip In", normalise = function(v) return v / 24 end },
	mix = { label = "Soft Clip Mix", normalise = function(v) return v / 100 end },
	out = { label = "Soft Clip Out", normalise = function(v) return (v + 24) / 48 end },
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

local function softClipParameters(track)
	local processor = pluginOn(track)
	local plugin = processor:to_insert():plugin(0)
	local indices = {}
	for key, parameter in pairs(SOFT_CLIP) do
		indices[key] = parameterIndex(plugin, parameter.label)
	end
	return processor, indices
end

local function checkParametersRead(processor, indices, setting, what)
	for key, parameter in pairs(SOFT_CLIP) do
		local want = parameter.normalise(setting[key])
		local value = ARDOUR.LuaAPI.get_processor_param(processor, indices[key], true)
		check(math.abs(value - want) <= 1e-4,
			string.format("%s: %s reads %.4f, expected %.4f", what, parameter.label, value, want))
	end
end

local function setSoftClip(track, setting)
	local processor, indices = softClipParameters(track)
	for key, parameter in pairs(SOFT_CLIP) do
		assert(ARDOUR.LuaAPI.set_processor_param(processor, indices[key], parameter.normalise(setting[key])),
			"the host refused " .. parameter.label)
	end
	checkParametersRead(processor, indices, setting, "host set " .. setting.what)
end

local function describe(setting)
	return string.format("VST3 %s (drive %+d dB, mix %d %%, out %+d dB)", setting.what, setting.drive, setting.mix, setting.out)
end

local function linearUnity()
	return 0
end

local function createPhase()
	assert(create_session(sessionDir, SESSION_NAME, SAMPLE_RATE), "cannot create a session in " .. sessionDir)
	local vst3 = addTrackWithPlugin("VST3", vst3Name, ARDOUR.PluginType.VST3)
	local lv2 = addTrackWithPlugin("LV2", lv2Uri, ARDOUR.PluginType.LV2)

	for _, track in ipairs({ vst3, lv2 }) do
		pluginOn(track):to_insert():clear_stats()
		checkGain(track, track:name() .. " at the engine's defaults", linearUnity, LINEAR_TOLERANCE_DB)
		reportDspTime(track, "defaults, 2x oversampling")
	end

	for _, setting in ipairs(DRIVEN_CASES) do
		setSoftClip(vst3, setting)
		local tolerance = setting.mix == 0 and LINEAR_TOLERANCE_DB or DRIVEN_TOLERANCE_DB
		checkGain(vst3, describe(setting), function(peak) return expectedGainDb(peak, setting) end, tolerance)
	end
	pluginOn(vst3):to_insert():clear_stats()
	checkGain(vst3, describe(SAVED_SETTING) .. " again", function(peak) return expectedGainDb(peak, SAVED_SETTING) end,
		DRIVEN_TOLERANCE_DB)
	reportDspTime(vst3, "Soft Clip driven, 2x oversampling")

	check(Session:save_state("", false, false, false, false, false) == 0, "the session saves")
	close_session()
end

local function reloadPhase()
	assert(load_session(sessionDir, SESSION_NAME), "cannot load the session in " .. sessionDir)
	local vst3 = Session:route_by_name("VST3")
	local lv2 = Session:route_by_name("LV2")
	assert(not vst3:isnil() and not lv2:isnil(), "the reloaded session lacks its tracks")

	for _, pair in ipairs({ { vst3, ARDOUR.PluginType.VST3 }, { lv2, ARDOUR.PluginType.LV2 } }) do
		local info = pluginOn(pair[1]):to_insert():plugin(0):get_info()
		check(info.type == pair[2], string.format("%s holds the plug-in of its format again (%s)", pair[1]:name(), info.unique_id))
	end

	local processor, indices = softClipParameters(vst3)
	checkParametersRead(processor, indices, SAVED_SETTING, "reloaded")

	pluginOn(vst3):to_insert():clear_stats()
	checkGain(vst3, "reloaded " .. describe(SAVED_SETTING), function(peak) return expectedGainDb(peak, SAVED_SETTING) end,
		DRIVEN_TOLERANCE_DB)
	reportDspTime(vst3, "reloaded, Soft Clip driven, 2x oversampling")

	pluginOn(lv2):to_insert():clear_stats()
	checkGain(lv2, "reloaded LV2 at the engine's defaults", linearUnity, LINEAR_TOLERANCE_DB)
	reportDspTime(lv2, "reloaded, defaults, 2x oversampling")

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
