#pragma once
// The outside document service's token as the firm stored it (encrypted,
// as the firm parameter TOKEN_QUENBY of the supervisor base). No window:
// the token form shows what this answers.

#include <QString>

class TParamQuenbyCabinet
{
public:
    TParamQuenbyCabinet() = delete;

    // The stored token decrypted; empty when none is stored (or it does not
    // decrypt).
    static QString TokenEnregistre();
};
