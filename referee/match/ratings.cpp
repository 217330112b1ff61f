#include "referee/match/ratings.h"

#include <algorithm>
#include <cmath>

namespace referee {

namespace {

constexpr double LOG_BASE = 2.302585092994046 / 400.0; // ln 10 / 400: Elo to logistic units

double expected(double difference) {
    return 1.0 / (1.0 + std::exp(-LOG_BASE * difference));
}

using Matrix = std::vector<std::vector<double>>;

// The inverse of the positive definite `m` by Gauss-Jordan elimination with
// partial pivoting; the players are few, the matrix small.
Matrix inverse(Matrix m) {
    size_t n = m.size();
    Matrix inv(n, std::vector<double>(n, 0.0));
    for (size_t i = 0; i < n; ++i)
        inv[i][i] = 1.0;
    for (size_t c = 0; c < n; ++c) {
        size_t pivot = c;
        for (size_t r = c + 1; r < n; ++r) {
            if (std::abs(m[r][c]) > std::abs(m[pivot][c])) pivot = r;
        }
        std::swap(m[c], m[pivot]);
        std::swap(inv[c], inv[pivot]);
        double d = m[c][c];
        for (size_t k = 0; k < n; ++k) {
            m[c][k] /= d;
            inv[c][k] /= d;
        }
        for (size_t r = 0; r < n; ++r) {
            if (r == c || m[r][c] == 0.0) continue;
            double f = m[r][c];
            for (size_t k = 0; k < n; ++k) {
                m[r][k] -= f * m[c][k];
                inv[r][k] -= f * inv[c][k];
            }
        }
    }
    return inv;
}

// The gradient and the negated Hessian of the log-likelihood at `elo`.
void curvature(const std::vector<double>& elo, const std::vector<HeadToHead>& results,
               std::vector<double>& gradient, Matrix& information) {
    size_t n = elo.size();
    gradient.assign(n, 0.0);
    information.assign(n, std::vector<double>(n, 0.0));
    // Player i's `points` of `games` against an opponent rated `opponent`:
    // player j, or the mean (-1) for the virtual draws.
    auto add = [&](size_t i, double opponent, double points, double games, int j) {
        double p = expected(elo[i] - opponent);
        gradient[i] += LOG_BASE * (points - games * p);
        double w = LOG_BASE * LOG_BASE * games * p * (1.0 - p);
        information[i][i] += w;
        if (j >= 0) information[i][static_cast<size_t>(j)] -= w;
    };
    for (size_t i = 0; i < n; ++i)
        add(i, 0.0, VIRTUAL_DRAWS / 2, VIRTUAL_DRAWS, -1);
    for (const HeadToHead& h : results) {
        if (h.games <= 0) continue;
        auto a = static_cast<size_t>(h.first), b = static_cast<size_t>(h.second);
        add(a, elo[b], h.points, h.games, h.second);
        add(b, elo[a], h.games - h.points, h.games, h.first);
    }
}

} // namespace

std::vector<PlayerRating> fit_ratings(int players, const std::vector<HeadToHead>& results) {
    size_t n = static_cast<size_t>(std::max(players, 0));
    std::vector<double> elo(n, 0.0), gradient;
    Matrix information;
    for (int step = 0; step < 100; ++step) {
        curvature(elo, results, gradient, information);
        Matrix inv = inverse(information);
        double largest = 0.0;
        for (size_t i = 0; i < n; ++i) {
            double move = 0.0;
            for (size_t j = 0; j < n; ++j)
                move += inv[i][j] * gradient[j];
            // Newton's step, bounded so that a far start cannot overshoot.
            move = std::clamp(move, -400.0, 400.0);
            elo[i] += move;
            largest = std::max(largest, std::abs(move));
        }
        if (largest < 1e-9) break;
    }
    curvature(elo, results, gradient, information);
    Matrix cov = inverse(information);
    double mean = 0.0;
    for (double e : elo)
        mean += e;
    mean /= static_cast<double>(std::max<size_t>(n, 1));
    // The variance of elo_i - mean, from the covariance of the ratings.
    double all = 0.0;
    std::vector<double> row(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j)
            row[i] += cov[i][j];
        all += row[i];
    }
    std::vector<PlayerRating> out(n);
    double count = static_cast<double>(n);
    for (size_t i = 0; i < n; ++i) {
        double variance = cov[i][i] - 2.0 * row[i] / count + all / (count * count);
        out[i].elo = elo[i] - mean;
        out[i].margin = 1.959964 * std::sqrt(std::max(variance, 0.0));
    }
    return out;
}

} // namespace referee
