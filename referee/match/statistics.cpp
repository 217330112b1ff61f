/*
 * Turns pentanomial counts into a mean and variance, and from these into an Elo estimate or a
 * sequential test decision. pair_score feeds both, so they share the same regularised variance.
 */
#include "referee/match/statistics.h"

#include <cmath>
#include <limits>

namespace referee {

namespace {

constexpr double Z95 = 1.959963984540054; // two-sided 95 % of the normal distribution

double normal_cdf(double x) {
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

} // namespace

int pair_count(const Pentanomial& counts) {
    int n = 0;
    for (int c : counts)
        n += c;
    return n;
}

PairScore pair_score(const Pentanomial& counts) {
    PairScore out;
    out.pairs = pair_count(counts);
    if (out.pairs == 0) return out;
    for (int k = 0; k < 5; ++k)
        out.mean += counts[k] * (k / 4.0) / out.pairs;
    // The pseudo-pair, half at 0 and half at 1, adds (mean - 1/2)^2 + 1/4.
    double spread = (out.mean - 0.5) * (out.mean - 0.5) + 0.25;
    for (int k = 0; k < 5; ++k) {
        double d = k / 4.0 - out.mean;
        spread += counts[k] * d * d;
    }
    // The + 1 is the pseudo-pair. Counts 0 0 1 2 1 have mean 0.75 and spread 0.3125 + 0.125 =
    // 0.4375, which over 5 gives 0.0875.
    out.variance = spread / (out.pairs + 1);
    return out;
}

double elo_of_score(double score) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // An interval end can pass 0 or 1, where the logarithm below has no finite value.
    if (score <= 0.0) return -inf;
    if (score >= 1.0) return inf;
    return 400.0 * std::log10(score / (1.0 - score));
}

double score_of_elo(double elo) {
    return 1.0 / (1.0 + std::pow(10.0, -elo / 400.0));
}

EloEstimate estimate_elo(const Pentanomial& counts) {
    EloEstimate out;
    PairScore s = pair_score(counts);
    out.pairs = s.pairs;
    if (s.pairs == 0) return out;
    out.valid = true;
    out.score = s.mean;
    out.elo = elo_of_score(s.mean);
    if (s.pairs < MIN_INTERVAL_PAIRS) return out;
    out.interval = true;
    double error = std::sqrt(s.variance / s.pairs); // never 0: the variance is regularised
    out.low = elo_of_score(s.mean - Z95 * error);
    out.high = elo_of_score(s.mean + Z95 * error);
    out.los = normal_cdf((s.mean - 0.5) / error);
    return out;
}

SprtState sprt(const Pentanomial& counts, const SprtSettings& settings) {
    SprtState out;
    out.lower = std::log(settings.beta / (1.0 - settings.alpha));
    out.upper = std::log((1.0 - settings.beta) / settings.alpha);
    PairScore s = pair_score(counts);
    // Without pairs the variance is 0 and would be divided by; the bounds are already set for
    // display.
    if (s.pairs == 0) return out;
    double s0 = score_of_elo(settings.elo0), s1 = score_of_elo(settings.elo1);
    // With elo1 above elo0 the sign is positive when the mean lies above the midpoint of s0 and
    // s1. At alpha = beta = 0.05 the bounds are log(1/19) and log(19), about -2.94 and +2.94.
    out.llr = s.pairs * (s1 - s0) * (2.0 * s.mean - s0 - s1) / (2.0 * s.variance);
    if (out.llr >= out.upper) {
        out.decision = SprtDecision::h1;
    } else if (out.llr <= out.lower) {
        out.decision = SprtDecision::h0;
    }
    return out;
}

} // namespace referee
