ardour {
	["type"]    = "dsp",
	name        = "Quillon Test Clicks",
	category    = "Utility",
	license     = "MIT",
	author      = "Marrowfield",
	description = [[Single-sample clicks of 0.5 on both channels at fixed session positions, while the transport rolls; silence otherwise. The Ardour test's signal: positions, not a running count, so that every export of the session carries the same clicks.]]
}

-- 10 s and 22 s at 48 kHz: both late enough for a fresh Quillon's delay glide to have come to rest.
local clicks = { 480000, 1056000 }

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

function dsp_run (ins, outs, n_samples)
	local start = Session:transport_sample ()
	local rolling = Session:transport_rolling ()
	for c = 1, #outs do
		local out = outs[c]:array ()
		for i = 1, n_samples do
			out[i] = 0
		end
		if rolling then
			for _, at in ipairs (clicks) do
				if at >= start and at < start + n_samples then
					out[at - start + 1] = 0.5
				end
			end
		end
	end
end
