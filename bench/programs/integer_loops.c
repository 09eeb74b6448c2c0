/* Integer loops with / and %: digit sums and Collatz steps for 1..N. */
#include <stdint.h>
#include <stdio.h>

#define N 200000

int main(void) {
  int64_t digits = 0, total = 0, longest = 0, at = 0;
  /* The digit sum is added to digits and the Collatz steps to total; strict > keeps the first i
     with the most steps. */
  for (int64_t i = 1; i <= N; i++) {
    int64_t m = i;
    while (m > 0) {
      digits = digits + m % 10;
      m = m / 10;
    }
    m = i;
    int64_t steps = 0;
    /* For i = 6, 6→3→10→5→16→8→4→2→1 takes 8 steps; i = 1 takes none. */
    while (m != 1) {
      if (m % 2 == 0)
        m = m / 2;
      else
        m = 3 * m + 1;
      steps = steps + 1;
    }
    total = total + steps;
    if (steps > longest) {
      longest = steps;
      at = i;
    }
  }
  printf("Άθροισμα ψηφίων: %lld\n", (long long)digits);
  printf("Σύνολο βημάτων Collatz: %lld\n", (long long)total);
  printf("Περισσότερα βήματα: %lld στο %lld\n", (long long)longest, (long long)at);
  return 0;
}
