# Reals with the built-ins of the school language, whose sine, cosine and
# tangent take degrees (x * pi / 180, in that order). Sums are printed as
# whole thousandths (floor) so the output does not depend on number display.
import math
import sys

N = 1500000
PI = math.pi
sin, cos, tan = math.sin, math.cos, math.tan
sqrt, log, exp, floor = math.sqrt, math.log, math.exp, math.floor


def hm(d):
    return sin(d * PI / 180)


def syn(d):
    return cos(d * PI / 180)


def ef(d):
    return tan(d * PI / 180)


def main():
    s1 = s2 = s3 = s4 = 0.0
    for i in range(1, N + 1):
        x = i / 7
        s1 = s1 + hm(x) * syn(x)
        s2 = s2 + sqrt(x) + log(x)
        s3 = s3 + abs(hm(i) - 0.5) + exp(syn(x))
        s4 = s4 + ef(40.0 * hm(x)) / (1.0 + x)
    out = sys.stdout
    out.write(f"Σ1 σε χιλιοστά: {floor(s1 * 1000.0)}\n")
    out.write(f"Σ2 σε χιλιοστά: {floor(s2 * 1000.0)}\n")
    out.write(f"Σ3 σε χιλιοστά: {floor(s3 * 1000.0)}\n")
    out.write(f"Σ4 σε χιλιοστά: {floor(s4 * 1000.0)}\n")


sys.stdout.reconfigure(encoding="utf-8")
main()
