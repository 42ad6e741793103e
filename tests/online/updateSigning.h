/*
 * Wraps an OpenSSL Ed25519 key generated once in the constructor; publicKeyBase64 and sign both
 * read that key and return an empty QByteArray when it is missing or OpenSSL fails, so callers
 * check ok() first.
 */
#pragma once
// Ed25519 keys made in the test, and detached signatures over file bytes, as
// the publisher of an update makes them.
#include <QByteArray>

#include <openssl/evp.h>

#include <memory>

class TestSigner
{
public:
    TestSigner()
    {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                         &EVP_PKEY_CTX_free);
        EVP_PKEY *key = nullptr;
        // Only a successful keygen hands key to m_key, which then frees it; otherwise m_key stays
        // null and ok() reports false.
        if (ctx && EVP_PKEY_keygen_init(ctx.get()) == 1 && EVP_PKEY_keygen(ctx.get(), &key) == 1)
            m_key.reset(key);
    }

    bool ok() const { return m_key != nullptr; }

    // The public key as the settings hold it.
    QByteArray publicKeyBase64() const
    {
        unsigned char raw[32];
        size_t len = sizeof raw;
        if (!m_key || EVP_PKEY_get_raw_public_key(m_key.get(), raw, &len) != 1)
            return {};
        return QByteArray(reinterpret_cast<const char *>(raw), int(len)).toBase64();
    }

    QByteArray sign(const QByteArray &data) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        unsigned char sig[64];
        size_t len = sizeof sig;
        // Ed25519 signs the message in one pass, so no digest is named and EVP_DigestSign takes
        // the whole data at once, filling the 64-byte buffer.
        if (!m_key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key.get()) != 1
            || EVP_DigestSign(ctx.get(), sig, &len, reinterpret_cast<const unsigned char *>(data.constData()),
                              size_t(data.size()))
                != 1)
            return {};
        return QByteArray(reinterpret_cast<const char *>(sig), int(len));
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key{nullptr, &EVP_PKEY_free};
};
