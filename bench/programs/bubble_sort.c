/* Bubble sort of N cells filled by a Park-Miller generator (x * 16807 % 2147483647).
   Cell 0 is unused so the indexes match the 1-based original. */
#include <stdint.h>
#include <stdio.h>

#define N 5000

static int64_t a[N + 1];

int main(void) {
  int64_t x = 12345;
  for (int i = 1; i <= N; i++) {
    x = (x * 16807) % 2147483647;
    a[i] = x % 1000000;
  }
  int64_t swaps = 0;
  for (int i = 2; i <= N; i++) {
    for (int k = N; k >= i; k--) {
      if (a[k - 1] > a[k]) {
        int64_t t = a[k - 1];
        a[k - 1] = a[k];
        a[k] = t;
        swaps = swaps + 1;
      }
    }
  }
  int64_t wrong = 0;
  int64_t check = a[1];
  for (int i = 2; i <= N; i++) {
    if (a[i - 1] > a[i])
      wrong = wrong + 1;
    check = check + a[i] * i;
  }
  printf("Αντιμεταθέσεις: %lld\n", (long long)swaps);
  printf("Μικρότερο: %lld, μεγαλύτερο: %lld\n", (long long)a[1], (long long)a[N]);
  printf("Εκτός σειράς: %lld\n", (long long)wrong);
  printf("Άθροισμα ελέγχου: %lld\n", (long long)check);
  return 0;
}
