#pragma once

#include <vector>

// K-means (Lloyd) clustering of points of a fixed number of dimensions.
// The FSK demodulator runs it with one dimension and two clusters to find the
// two period levels of a window of samples and of a finished burst.
//
// Points are one flat array: point j occupies values [j * dimensions,
// j * dimensions + dimensions). Not thread-safe; one owner at a time.
class CKMeans {
public:
    CKMeans(int dimensions, int clusters);
    ~CKMeans();

    CKMeans(const CKMeans&) = delete;
    CKMeans& operator=(const CKMeans&) = delete;

    // Non-zero: Run keeps the current centres instead of seeding them.
    void SetPresetCentres(int flag);

    // Clusters count points; the centres hold the result. Returns the number
    // of iterations performed (1..100); 0 when count is 0 or less, in which
    // case nothing changes.
    int Run(const double* points, int count);

    // The values of centre i, one per dimension (0 <= i < clusters).
    const double* Centre(int i) const;

    int Dimensions() const { return m_dimensions; }
    int Clusters() const { return m_clusters; }

private:
    void Seed(const double* points, int count);
    // Index of the nearest centre (ties to the lower index) and its distance.
    int Nearest(const double* point, double* distance) const;
    double Distance(const double* a, const double* b) const;
    int RunTwoLevels(const double* points, int count);
    int FinishFixedPoint(int iterations, int smallChanges, double previous,
                         double current) const;

    int m_dimensions;
    int m_clusters;
    std::vector<double> m_centres;  // m_clusters * m_dimensions values
    int m_preset = 0;
    int m_max_iterations = 100;
    double m_tolerance = 0.001;
};
