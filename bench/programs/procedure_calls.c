/* Many procedure calls in a loop. The school language copies a procedure's
   arguments in and writes the changed parameters back when it ends; here
   the written-back parameters are pointers. The procedures are kept out of
   line so that the calls are really made. */
#include <stdint.h>
#include <stdio.h>

#define N 2400000

__attribute__((noinline)) static void next_value(int64_t *value, int64_t step) {
  *value = (*value * 75 + step) % 65537;
}

__attribute__((noinline)) static void order(int64_t *a, int64_t *b) {
  if (*a > *b) {
    int64_t t = *a;
    *a = *b;
    *b = t;
  }
}

int main(void) {
  int64_t x = 1, y = 7, diffs = 0;
  for (int64_t i = 1; i <= N; i++) {
    next_value(&x, i % 1000);
    next_value(&y, x % 100);
    int64_t small = x % 1000, large = y % 1000;
    order(&small, &large);
    diffs = diffs + large - small;
  }
  printf("Χ: %lld\n", (long long)x);
  printf("Ψ: %lld\n", (long long)y);
  printf("Άθροισμα διαφορών: %lld\n", (long long)diffs);
  return 0;
}
