-- Reals with the built-ins of the school language, whose sine, cosine and
-- tangent take degrees (x * pi / 180, in that order). Sums are printed as
-- whole thousandths (floor) so the output does not depend on number display.
local N = 1500000
local sin, cos, tan, sqrt, log, exp, abs, floor =
  math.sin, math.cos, math.tan, math.sqrt, math.log, math.exp, math.abs, math.floor
local pi = math.pi

local function hm(d) return sin(d * pi / 180) end
local function syn(d) return cos(d * pi / 180) end
local function ef(d) return tan(d * pi / 180) end

local s1, s2, s3, s4 = 0.0, 0.0, 0.0, 0.0
for i = 1, N do
  local x = i / 7
  s1 = s1 + hm(x) * syn(x)
  s2 = s2 + sqrt(x) + log(x)
  s3 = s3 + abs(hm(i) - 0.5) + exp(syn(x))
  s4 = s4 + ef(40.0 * hm(x)) / (1.0 + x)
end
print("Σ1 σε χιλιοστά: " .. floor(s1 * 1000.0))
print("Σ2 σε χιλιοστά: " .. floor(s2 * 1000.0))
print("Σ3 σε χιλιοστά: " .. floor(s3 * 1000.0))
print("Σ4 σε χιλιοστά: " .. floor(s4 * 1000.0))
