#include "CKMeans.h"

#include <cmath>
#include <cstring>

CKMeans::CKMeans(int dimensions, int clusters)
    : m_dimensions(dimensions > 0 ? dimensions : 1),
      m_clusters(clusters > 0 ? clusters : 1),
      m_centres(static_cast<size_t>(m_dimensions) * static_cast<size_t>(m_clusters), 0.0)
{
}

CKMeans::~CKMeans() = default;

void CKMeans::SetPresetCentres(int flag)
{
    m_preset = flag;
}

const double* CKMeans::Centre(int i) const
{
    return &m_centres[static_cast<size_t>(i) * static_cast<size_t>(m_dimensions)];
}

void CKMeans::Seed(const double* points, int count)
{
    if (m_preset)
        return;
    for (int i = 0; i < m_clusters; ++i) {
        // 64-bit product: count * i must not overflow for large inputs.
        const long long j = static_cast<long long>(count) * i / m_clusters;
        std::memcpy(&m_centres[static_cast<size_t>(i) * m_dimensions],
                    points + j * m_dimensions, sizeof(double) * m_dimensions);
    }
}

double CKMeans::Distance(const double* a, const double* b) const
{
    double sum = 0.0;
    for (int d = 0; d < m_dimensions; ++d) {
        const double diff = a[d] - b[d];
        sum += diff * diff;
    }
    return std::sqrt(sum);
}

int CKMeans::Nearest(const double* point, double* distance) const
{
    int best = 0;
    double bestDistance = Distance(point, Centre(0));
    for (int i = 1; i < m_clusters; ++i) {
        const double d = Distance(point, Centre(i));
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    *distance = bestDistance;
    return best;
}

int CKMeans::Run(const double* points, int count)
{
    if (points == nullptr || count <= 0)
        return 0;
    Seed(points, count);
    if (m_dimensions == 1 && m_clusters == 2)
        return RunTwoLevels(points, count);

    const size_t k = static_cast<size_t>(m_clusters);
    const size_t dims = static_cast<size_t>(m_dimensions);
    std::vector<long long> counts(k);
    std::vector<double> sums(k * dims);
    std::vector<double> before(m_centres.size());

    double previous = 0.0;
    int iterations = 0;
    int smallChanges = 0;
    for (;;) {
        before = m_centres;
        std::fill(counts.begin(), counts.end(), 0);
        std::fill(sums.begin(), sums.end(), 0.0);
        double current = 0.0;
        for (int j = 0; j < count; ++j) {
            const double* p = points + static_cast<size_t>(j) * dims;
            double d = 0.0;
            const int i = Nearest(p, &d);
            for (size_t v = 0; v < dims; ++v)
                sums[i * dims + v] += p[v];
            ++counts[i];
            current += d;
        }
        for (size_t i = 0; i < k; ++i) {
            if (counts[i] == 0)
                continue;
            for (size_t v = 0; v < dims; ++v)
                m_centres[i * dims + v] = sums[i * dims + v] / static_cast<double>(counts[i]);
        }
        current /= count;

        ++iterations;
        if (m_tolerance * previous > std::fabs(previous - current))
            ++smallChanges;
        if (iterations >= m_max_iterations || smallChanges >= 3)
            break;
        previous = current;

        if (m_centres == before)
            return FinishFixedPoint(iterations, smallChanges, previous, current);
    }
    return iterations;
}

int CKMeans::FinishFixedPoint(int iterations, int smallChanges, double previous,
                              double current) const
{
    // Centres that did not move: every further iteration would assign the
    // same points and compute this same mean distance again, so only the
    // stop counters move. Advancing them directly gives the very result and
    // iteration count of the full loop at a fraction of the cost (the
    // demodulator runs this for every carrier window).
    for (;;) {
        ++iterations;
        if (m_tolerance * previous > std::fabs(previous - current))
            ++smallChanges;
        if (iterations >= m_max_iterations || smallChanges >= 3)
            return iterations;
        previous = current;
    }
}

int CKMeans::RunTwoLevels(const double* points, int count)
{
    // The demodulator's case (one dimension, two clusters) without the
    // general loops and allocations. In one dimension sqrt(d * d) is exactly
    // |d|, so the results are those of the general loop.
    double previous = 0.0;
    int iterations = 0;
    int smallChanges = 0;
    for (;;) {
        const double c0 = m_centres[0];
        const double c1 = m_centres[1];
        double sum0 = 0.0, sum1 = 0.0, current = 0.0;
        long long n1 = 0;
        for (int j = 0; j < count; ++j) {
            const double p = points[j];
            const double d0 = std::fabs(p - c0);
            const double d1 = std::fabs(p - c1);
            // Branch-free: which level a noisy sample joins is unpredictable.
            // Adding 0.0 leaves a sum exactly as it was.
            const bool second = d1 < d0;
            sum1 += second ? p : 0.0;
            sum0 += second ? 0.0 : p;
            n1 += second;
            current += second ? d1 : d0;
        }
        const long long n0 = count - n1;
        if (n0 > 0)
            m_centres[0] = sum0 / static_cast<double>(n0);
        if (n1 > 0)
            m_centres[1] = sum1 / static_cast<double>(n1);
        current /= count;

        ++iterations;
        if (m_tolerance * previous > std::fabs(previous - current))
            ++smallChanges;
        if (iterations >= m_max_iterations || smallChanges >= 3)
            return iterations;
        previous = current;
        if (m_centres[0] == c0 && m_centres[1] == c1)
            return FinishFixedPoint(iterations, smallChanges, previous, current);
    }
}
