#pragma once
// The median of a bench's times: the figure its reports give, as a few slow
// runs on a busy machine move it less than they move the mean.

#include <algorithm>
#include <vector>

// No time gives 0.
inline double Mediane(std::vector<double> V)
{
    if (V.empty())
        return 0;
    std::sort(V.begin(), V.end());
    const size_t n = V.size();
    return n % 2 ? V[n / 2] : (V[n / 2 - 1] + V[n / 2]) / 2;
}
