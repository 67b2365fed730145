#include "CKMeans.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct KMeansCase {
    const char* name;
    std::vector<double> points;
    int iterations;
    double centre0;
    double centre1;
};

std::vector<double> Repeat(std::vector<double> pattern, int times)
{
    std::vector<double> out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), pattern.begin(), pattern.end());
    return out;
}

std::vector<double> Join(std::vector<double> a, const std::vector<double>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(CKMeans, TwoClusterCases)
{
    const KMeansCase cases[] = {
        // No change is ever "small" when the mean distance stays 0.
        {"all equal", Repeat({5000}, 64), 100, 5000, 5000},
        // Both seeds are 5000; ties go to cluster 0 first, then the clusters
        // swap their roles.
        {"sixty and four", Join(Repeat({5000}, 60), Repeat({5100}, 4)), 100, 5100, 5000},
        // The seeds lead to a local optimum: the outliers join the upper group.
        {"local optimum", Join(Repeat({4990, 5010}, 30), Repeat({5090, 5110}, 2)), 6,
         (30 * 5010.0 + 2 * 5090 + 2 * 5110) / 34, 4990},
    };
    for (const KMeansCase& c : cases) {
        SCOPED_TRACE(c.name);
        CKMeans km(1, 2);
        EXPECT_EQ(km.Run(c.points.data(), static_cast<int>(c.points.size())), c.iterations);
        EXPECT_DOUBLE_EQ(km.Centre(0)[0], c.centre0);
        EXPECT_DOUBLE_EQ(km.Centre(1)[0], c.centre1);
    }
}

TEST(CKMeans, ThreeClustersOfEqualPointsRunAllIterations)
{
    const std::vector<double> points(30, 42.0);
    CKMeans km(1, 3);
    EXPECT_EQ(km.Run(points.data(), 30), 100);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(km.Centre(i)[0], 42.0);
}

TEST(CKMeans, FewerPointsThanClustersKeepUnusedSeeds)
{
    // Three clusters over two points: seeds are points 0, 0 and 1; the
    // second cluster never wins a point (ties go to the lower index) and
    // keeps its seed.
    const double points[] = {10, 20};
    CKMeans km(1, 3);
    km.Run(points, 2);
    EXPECT_DOUBLE_EQ(km.Centre(0)[0], 10);
    EXPECT_DOUBLE_EQ(km.Centre(1)[0], 10);
    EXPECT_DOUBLE_EQ(km.Centre(2)[0], 20);
}

TEST(CKMeans, PresetCentresAreKeptAsSeeds)
{
    const std::vector<double> first = {100, 100, 200, 200};
    CKMeans km(1, 2);
    km.Run(first.data(), 4);
    ASSERT_DOUBLE_EQ(km.Centre(0)[0], 100);
    ASSERT_DOUBLE_EQ(km.Centre(1)[0], 200);
    // Seeded from these points both centres would start at 110 and end
    // swapped (190, 110); preset centres start from the last result.
    const std::vector<double> second = {110, 190, 110, 190};
    km.SetPresetCentres(1);
    km.Run(second.data(), 4);
    EXPECT_DOUBLE_EQ(km.Centre(0)[0], 110);
    EXPECT_DOUBLE_EQ(km.Centre(1)[0], 190);
}

TEST(CKMeans, TwoDimensionalPointsUseEuclideanDistance)
{
    // Points (0,0), (0,1), (10,10), (10,11): seeds (0,0) and (10,10).
    const double points[] = {0, 0, 0, 1, 10, 10, 10, 11};
    CKMeans km(2, 2);
    km.Run(points, 4);
    EXPECT_DOUBLE_EQ(km.Centre(0)[0], 0);
    EXPECT_DOUBLE_EQ(km.Centre(0)[1], 0.5);
    EXPECT_DOUBLE_EQ(km.Centre(1)[0], 10);
    EXPECT_DOUBLE_EQ(km.Centre(1)[1], 10.5);
}

TEST(CKMeans, NoPointsChangeNothing)
{
    CKMeans km(1, 2);
    EXPECT_EQ(km.Run(nullptr, 0), 0);
    EXPECT_DOUBLE_EQ(km.Centre(0)[0], 0);
    EXPECT_DOUBLE_EQ(km.Centre(1)[0], 0);
}

}  // namespace
