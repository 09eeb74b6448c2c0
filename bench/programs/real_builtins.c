/* Reals with the built-ins of the school language, whose sine, cosine and
   tangent take degrees (x * pi / 180, in that order). Sums are printed as
   whole thousandths (floor) so the output does not depend on number display. */
#include <math.h>
#include <stdio.h>

#define N 1500000
static const double PI = 3.141592653589793;

static double hm(double d) { return sin(d * PI / 180); }
static double syn(double d) { return cos(d * PI / 180); }
static double ef(double d) { return tan(d * PI / 180); }

int main(void) {
  double s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0;
  for (int i = 1; i <= N; i++) {
    double x = (double)i / 7;
    s1 = s1 + hm(x) * syn(x);
    s2 = s2 + sqrt(x) + log(x);
    s3 = s3 + fabs(hm((double)i) - 0.5) + exp(syn(x));
    s4 = s4 + ef(40.0 * hm(x)) / (1.0 + x);
  }
  printf("Σ1 σε χιλιοστά: %.0f\n", floor(s1 * 1000.0));
  printf("Σ2 σε χιλιοστά: %.0f\n", floor(s2 * 1000.0));
  printf("Σ3 σε χιλιοστά: %.0f\n", floor(s3 * 1000.0));
  printf("Σ4 σε χιλιοστά: %.0f\n", floor(s4 * 1000.0));
  return 0;
}
