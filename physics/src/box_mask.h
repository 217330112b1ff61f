// A first pass over the event search's box test: the sixteen slots' boxes
// kept beside the exact ones as a byte a bound, and tested against one
// slot's box in a few vector instructions. It passes every pair whose exact
// boxes meet and a few more, so the exact test over the slots it passes
// decides as it would over all of them.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace physics {

#if defined(__SSE2__)

struct BoxMask {
    // Slot k's box as four signed bytes, lowest first: q(lo x), q(lo y),
    // ~q(hi x), ~q(hi y), for the monotone q of set(). Slot s's the other
    // way round, q(hi x), q(hi y), ~q(lo x), ~q(lo y), are ~key[s] with its
    // halves swapped. Boxes k and s pass where no byte of key[k] exceeds
    // the same byte of that: ~ reverses the order, so that "hi k >= lo s"
    // reads "~q(hi k) <= ~q(lo s)" like the other three sides.
    alignas(16) std::uint32_t key[16];

    // Every slot past every edge (each byte at its most), so that the test
    // reads no slot that was never set; the roster keeps such slots out.
    BoxMask() {
        for (int g = 0; g < 16; g += 4)
            _mm_store_si128(reinterpret_cast<__m128i*>(key + g), _mm_set1_epi8(127));
    }

    // Slot i's key from its exact bounds. q(v) = trunc((v - mid) * scale)
    // held to a byte: 2 cm across, 5 cm along the sheet, with the sheet from
    // its back line to a few metres past the hog line (where stones come to
    // rest) inside the byte's range and the rest held at its ends. Each step
    // (rounding to float, the float subtraction and product, holding below
    // 2^31, truncation, the saturating packs) is monotone, so a <= b gives
    // q(a) <= q(b), huge and infinite bounds included: no side that the
    // exact test passes fails here. No outward rounding is needed.
    void set(int i, double lx, double hx, double ly, double hy) {
        const __m128 lo = _mm_cvtpd_ps(_mm_set_pd(ly, lx));
        const __m128 hi = _mm_cvtpd_ps(_mm_set_pd(hy, hx));
        const __m128 mid = _mm_setr_ps(2.375f, 9.3f, 2.375f, 9.3f);
        const __m128 scale = _mm_setr_ps(50.0f, 20.0f, 50.0f, 20.0f);
        // Any bound below 2^31 serves; two values keep the constant in
        // memory rather than built each time.
        const __m128 below_2_31 = _mm_setr_ps(1e9f, 1e9f, 2e9f, 2e9f);
        const __m128 v =
            _mm_min_ps(_mm_mul_ps(_mm_sub_ps(_mm_movelh_ps(lo, hi), mid), scale), below_2_31);
        const __m128i w = _mm_packs_epi32(_mm_cvttps_epi32(v), _mm_cvttps_epi32(v));
        const auto q = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packs_epi16(w, w)));
        key[i] = q ^ 0xFFFF0000u;
    }
    void clear(int i) { key[i] = 0x7F7F7F7Fu; }

    // The slots whose keys pass against slot s's, as bits: every slot whose
    // exact box meets s's, and a few more.
    unsigned meeting(int s) const {
        const std::uint32_t own = key[s];
        const __m128i t = _mm_set1_epi32(static_cast<int>(~(own >> 16 | own << 16)));
        // Read afresh at each call (the empty asm may have changed the
        // pointer): else the compiler keeps the keys of one call for the
        // next on the stack, which costs more than loading them again.
        const std::uint32_t* keys = key;
        asm("" : "+r"(keys));
        // A slot fails where a byte of its key exceeds t's. The saturating
        // packs keep a nonzero dword nonzero down to its byte.
        __m128i fail[4];
        for (int g = 0; g < 4; ++g) {
            const __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(keys + 4 * g));
            fail[g] = _mm_cmpgt_epi8(k, t);
        }
        const __m128i packed =
            _mm_packs_epi16(_mm_packs_epi32(fail[0], fail[1]), _mm_packs_epi32(fail[2], fail[3]));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(packed, _mm_setzero_si128())));
    }
};

#else

// Without SSE2 every slot passes, and the exact test alone decides.
struct BoxMask {
    void set(int, double, double, double, double) {}
    void clear(int) {}
    unsigned meeting(int) const { return ~0u; }
};

#endif

} // namespace physics
