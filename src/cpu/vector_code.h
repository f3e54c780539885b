// How vector code is chosen for the processor the program runs on. A function marked
// MORLAINE_WIDEST is compiled once per x86-64 vector width (AVX-512, AVX2 and the baseline)
// and the copy for the processor is chosen when the program loads; the portable build
// (MORLAINE_PORTABLE, the default off x86-64) compiles it once, for the compiler's target.
// Its copies must give the same bits: such code uses only exactly rounded operations and is
// compiled without contraction into fused multiply-adds (-ffp-contract=off).
// Under ThreadSanitizer (MORLAINE_TSAN) it is compiled once too, for the baseline: the
// loader's choice of copy runs before that sanitizer's runtime starts, and every copy makes
// the same memory accesses, so one copy shows every race the others have.
#pragma once

#if defined(MORLAINE_PORTABLE) || defined(__SANITIZE_THREAD__)
#define MORLAINE_WIDEST
#else
#define MORLAINE_WIDEST __attribute__((target_clones("avx512f", "avx2", "default")))
#endif
