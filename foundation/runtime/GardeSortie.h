#pragma once
// Runs an action when the scope ends, whichever way it ends: the state a
// routine changed for its work is put back once, after success or failure.
// When the scope is left by an exception, a failure of the action itself is
// swallowed: the exception already on its way is the one to report.

#include <exception>
#include <utility>

template <typename F>
class TGardeSortie
{
public:
    explicit TGardeSortie(F Action) : FAction(std::move(Action)), FExceptions(std::uncaught_exceptions()) { }
    TGardeSortie(const TGardeSortie&) = delete;
    TGardeSortie& operator=(const TGardeSortie&) = delete;

    ~TGardeSortie() noexcept(false)
    {
        if (std::uncaught_exceptions() == FExceptions) {
            FAction();
            return;
        }
        try {
            FAction();
        } catch (...) { }
    }

private:
    F FAction;
    int FExceptions;
};

template <typename F>
TGardeSortie<F> GardeSortie(F Action)
{
    return TGardeSortie<F>(std::move(Action));
}
