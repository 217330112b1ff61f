/*
 * Turns counts of game pairs in five classes into a mean score, an Elo estimate with its 95 %
 * interval, and a sequential test's verdict. Class k, from 0 to 4, is worth k/4. Both results rest
 * on weighted_score, but estimate_elo uses the raw counts while sprt first fills empty classes.
 * Everything is computed afresh from the counts on each call.
 */
#include "referee/statistics.h"

#include <cmath>
#include <limits>

namespace referee {

namespace {

constexpr double Z95 = 1.959963984540054; // two-sided 95 % of the normal distribution

// Counts of zero replaced by a small weight, as engine-testing tools do, so
// that the variance of a short one-sided run is not zero.
constexpr double EMPTY_COUNT = 1e-3;

// Mean and variance per pair of the per-game score, over weights per class.
PairScore weighted_score(const std::array<double, 5>& weights, int pairs) {
    PairScore out;
    out.pairs = pairs;
    double total = 0.0;
    for (double w : weights)
        total += w;
    // Without weight the divisions below would be by zero.
    if (total <= 0.0) return out;
    for (int k = 0; k < 5; ++k)
        out.mean += weights[k] / total * (k / 4.0);
    // Needs the finished mean, hence a second loop. Equal weights in classes 2 and 4 give mean
    // 0.75 and variance 0.0625.
    for (int k = 0; k < 5; ++k) {
        double d = k / 4.0 - out.mean;
        out.variance += weights[k] / total * d * d;
    }
    return out;
}

double normal_cdf(double x) {
    // erfc keeps its precision far into the lower tail, where 1 + erf would cancel to zero.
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
    std::array<double, 5> weights{};
    for (int k = 0; k < 5; ++k)
        weights[k] = counts[k];
    return weighted_score(weights, pair_count(counts));
}

double elo_of_score(double score) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Interval ends can fall outside 0 to 1, where the logarithm has no finite value; they become
    // infinite Elo.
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
    // Standard error of the mean: variance 0.0625 over 100 pairs gives 0.025.
    double error = std::sqrt(s.variance / s.pairs);
    // The interval is symmetric in score and converted afterwards, so in Elo its two halves may
    // differ.
    out.low = elo_of_score(s.mean - Z95 * error);
    out.high = elo_of_score(s.mean + Z95 * error);
    if (error > 0.0) {
        out.los = normal_cdf((s.mean - 0.5) / error);
    } else {
        // Every pair alike: certain, unless every pair was even.
        out.los = s.mean > 0.5 ? 1.0 : s.mean < 0.5 ? 0.0 : 0.5;
    }
    return out;
}

SprtState sprt(const Pentanomial& counts, const SprtSettings& settings) {
    SprtState out;
    // With alpha and beta both 0.05 the bounds are about -2.94 and +2.94.
    out.lower = std::log(settings.beta / (1.0 - settings.alpha));
    out.upper = std::log((1.0 - settings.beta) / settings.alpha);
    int pairs = pair_count(counts);
    if (pairs == 0) return out;
    std::array<double, 5> weights{};
    for (int k = 0; k < 5; ++k)
        weights[k] = counts[k] > 0 ? counts[k] : EMPTY_COUNT;
    PairScore s = weighted_score(weights, pairs);
    double s0 = score_of_elo(settings.elo0), s1 = score_of_elo(settings.elo1);
    // Normal approximation of the log-likelihood ratio, zero when the mean lies midway between s0
    // and s1. For 1000 pairs, s0 0.50, s1 0.51, mean 0.52 and variance 0.0625 it is 2.4, short of
    // a 2.94 bound, so the decision keeps its initial value.
    out.llr = pairs * (s1 - s0) * (2.0 * s.mean - s0 - s1) / (2.0 * s.variance);
    if (out.llr >= out.upper) {
        out.decision = SprtDecision::h1;
    } else if (out.llr <= out.lower) {
        out.decision = SprtDecision::h0;
    }
    return out;
}

} // namespace referee
