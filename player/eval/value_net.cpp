#include "eval/value_net.h"

#include "model/end_rules.h"

#include "model/sheet_geometry.h"

#include <cmath>

namespace {

// e^t for t <= 0 in float64: t split into k ln 2 and a rest of at most
// ln 2 / 2, the rest's Taylor series to the twelfth power by Horner. Only
// exact scaling and single roundings, so every platform gets the same bits
// (the C library's exp differs between them in the last bit).
double exp_fixed(double t) {
    constexpr double LN2_HI = 6.93147180369123816490e-01;
    constexpr double LN2_LO = 1.90821492927058770002e-10;
    constexpr double INV_LN2 = 1.44269504088896338700e+00;
    constexpr double INV_FACTORIAL[13] = {
        1.0 / 1.0,       1.0 / 1.0,        1.0 / 2.0,         1.0 / 6.0,     1.0 / 24.0,
        1.0 / 120.0,     1.0 / 720.0,      1.0 / 5040.0,      1.0 / 40320.0, 1.0 / 362880.0,
        1.0 / 3628800.0, 1.0 / 39916800.0, 1.0 / 479001600.0,
    };
    if (t < -80.0) t = -80.0;
    const double k = std::floor(t * INV_LN2 + 0.5);
    const double r = (t - k * LN2_HI) - k * LN2_LO;
    double p = INV_FACTORIAL[12];
    for (int n = 11; n >= 0; --n)
        p = p * r + INV_FACTORIAL[n];
    return std::ldexp(p, static_cast<int>(k));
}

// out = b + sum over i of w[i] x[i], the sum in input order, every term
// rounded once; a zero input adds nothing and is skipped.
template <int IN, int OUT>
void dense(const float (&w)[IN][OUT], const float (&b)[OUT], const float* x, float* out) {
    for (int j = 0; j < OUT; ++j)
        out[j] = b[j];
    for (int i = 0; i < IN; ++i) {
        const float xi = x[i];
        if (xi == 0.0f) continue;
        for (int j = 0; j < OUT; ++j)
            out[j] = out[j] + w[i][j] * xi;
    }
}

void relu(float* v, int n) {
    for (int i = 0; i < n; ++i)
        v[i] = v[i] > 0.0f ? v[i] : 0.0f;
}

} // namespace

void value_net_features(const GameState& state, float out[VALUE_NET_INPUTS]) {
    for (int32_t i = 0; i < VALUE_NET_INPUTS; ++i)
        out[i] = 0.0f;
    // The hammer's odd slots fill the first 32 inputs, the even ones the next.
    for (int32_t group = 0; group < 2; ++group) {
        int32_t slot[8];
        float d2[8];
        int32_t n = 0;
        for (int32_t s = 1 - group; s < 16; s += 2) {
            if (!stone_in_play(state, s)) continue;
            const float dx = state.stones[s].x - TEE_X, dy = state.stones[s].y - TEE_Y;
            const float d = dx * dx + dy * dy;
            // Insertion keeps equal distances in slot order.
            int32_t k = n++;
            for (; k > 0 && d2[k - 1] > d; --k) {
                d2[k] = d2[k - 1];
                slot[k] = slot[k - 1];
            }
            d2[k] = d;
            slot[k] = s;
        }
        for (int32_t k = 0; k < n; ++k) {
            float* f = out + group * 32 + k * 4;
            f[0] = state.stones[slot[k]].x - TEE_X;
            f[1] = state.stones[slot[k]].y - TEE_Y;
            f[2] = std::sqrt(d2[k]);
            f[3] = 1.0f;
        }
    }
    if (state.shot_index >= 0 && state.shot_index < 16) out[64 + state.shot_index] = 1.0f;
}

EndScoreDistribution value_net_evaluate(const GameState& state) {
    float x[VALUE_NET_INPUTS];
    value_net_features(state, x);
    float h1[VALUE_NET_HIDDEN], h2[VALUE_NET_HIDDEN], z[VALUE_NET_CLASSES];
    dense(VALUE_NET_L1_W, VALUE_NET_L1_B, x, h1);
    relu(h1, VALUE_NET_HIDDEN);
    dense(VALUE_NET_L2_W, VALUE_NET_L2_B, h1, h2);
    relu(h2, VALUE_NET_HIDDEN);
    dense(VALUE_NET_L3_W, VALUE_NET_L3_B, h2, z);
    // The softmax in float64, shifted by the largest logit.
    double m = z[0];
    for (int32_t j = 1; j < VALUE_NET_CLASSES; ++j)
        m = z[j] > m ? z[j] : m;
    EndScoreDistribution d;
    double sum = 0.0;
    for (int32_t j = 0; j < VALUE_NET_CLASSES; ++j) {
        d.p[j] = exp_fixed(static_cast<double>(z[j]) - m);
        sum = sum + d.p[j];
    }
    for (int32_t j = 0; j < VALUE_NET_CLASSES; ++j)
        d.p[j] = d.p[j] / sum;
    return d;
}
