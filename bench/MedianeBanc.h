#pragma once
// The median of a bench's times: the figure its reports give, as a few slow
// runs on a busy machine move it less than they move the mean. A quantile
// beside it shows how far the machine's state spread the times.

#include <algorithm>
#include <cstddef>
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

// The time below which a share Q (0 to 1) of the times fall (nearest rank);
// no time gives 0.
inline double Quantile(std::vector<double> V, double Q)
{
    if (V.empty())
        return 0;
    const size_t rang = std::min(V.size() - 1, static_cast<size_t>(Q * static_cast<double>(V.size())));
    std::nth_element(V.begin(), V.begin() + static_cast<std::ptrdiff_t>(rang), V.end());
    return V[rang];
}
