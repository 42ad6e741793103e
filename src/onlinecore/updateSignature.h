#pragma once
#include <QByteArray>
#include <QString>

// The update's signature: a detached Ed25519 signature (64 raw bytes) over
// the program file's exact bytes, made with the publisher's key.

// The publisher's public key from its base64 text; empty unless the text is
// strict base64 of exactly 32 bytes.
QByteArray publisher_Key_From_Text(const QString &base64);

// True when `signature` is a valid Ed25519 signature of `data` under
// `publicKey`; otherwise false with the reason (also when the system's
// cryptography library cannot be loaded).
bool verify_Update_Signature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey,
                             QString &reason);
