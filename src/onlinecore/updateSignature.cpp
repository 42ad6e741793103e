/*
 * Verifies a detached Ed25519 signature with libcrypto, which is loaded on the first check.
 * Lengths are checked before the library loads. Then a raw public key and a verify context are
 * built, each freed by unique_ptr with the library's own free function, and one EVP_DigestVerify
 * call decides. reason names the failure and is cleared only on success.
 */
#include "onlinecore/updateSignature.h"

#include "platform/lazyLibrary.h"

#include <openssl/evp.h>

#include <memory>

// Ties the OpenSSL headers compiled against to the major version 3 loaded below.
static_assert(OPENSSL_VERSION_MAJOR == 3, "OpenSSL 3 has the library version 3 loaded below");

namespace {

// libcrypto, loaded when an update's signature is first checked: linked into
// the program it cost every start a few milliseconds for a check that runs
// once in a long while.
#define DQ_CRYPTO_FUNCTIONS(X) \
    X(EVP_PKEY_new_raw_public_key) X(EVP_PKEY_free) X(EVP_MD_CTX_new) X(EVP_MD_CTX_free) \
    X(EVP_DigestVerifyInit) X(EVP_DigestVerify)

struct CryptoLibrary {
    DQ_LIBRARY_TABLE(DQ_CRYPTO_FUNCTIONS)
};

const CryptoLibrary *cryptoLibrary(QString &reason)
{
    return lazy_library::load<CryptoLibrary>(QStringLiteral("libcrypto"), QStringLiteral("crypto"), 3, reason);
}

} // namespace

QByteArray publisher_Key_From_Text(const QString &base64)
{
    // Strict decoding: any character outside base64 fails, and non-Latin-1 characters become "?"
    // first, which fails too.
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32)
        return {};
    return decoded.decoded;
}

bool verify_Update_Signature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey,
                             QString &reason)
{
    if (signature.size() != 64 || publicKey.size() != 32) {
        reason = QStringLiteral("the signature or the publisher's key has the wrong length");
        return false;
    }
    // Without the library nothing is verified, and nothing unverified passes.
    const CryptoLibrary *crypto = cryptoLibrary(reason);
    if (!crypto)
        return false;
    // Set before the steps, so every later early return carries it.
    reason = QStringLiteral("the signature does not verify");
    std::unique_ptr<EVP_PKEY, decltype(crypto->EVP_PKEY_free)> key(
        crypto->EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                            reinterpret_cast<const unsigned char *>(publicKey.constData()), 32),
        crypto->EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(crypto->EVP_MD_CTX_free)> ctx(crypto->EVP_MD_CTX_new(),
                                                                       crypto->EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, hence the null message digest and the one-shot verify
    // call.
    if (!ctx || crypto->EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means valid; 0 and negative error codes both fail.
    if (crypto->EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                                 size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()),
                                 size_t(data.size()))
        != 1)
        return false;
    reason.clear();
    return true;
}
