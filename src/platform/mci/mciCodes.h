#pragma once
#include <QString>

// The MCI error numbers and mode words, with the values the Windows MCI uses,
// so callers that compare a result with 0 or a reply with "playing" read as
// they would against the real interface. Only the numbers this layer returns
// are listed.
namespace mci {

enum Error : int {
    NoError = 0,
    ErrBase = 256,
    ErrInvalidDeviceId = ErrBase + 1,       // 257
    ErrUnrecognizedKeyword = ErrBase + 3,   // 259
    ErrUnrecognizedCommand = ErrBase + 5,   // 261
    ErrHardware = ErrBase + 6,              // 262
    ErrInvalidDeviceName = ErrBase + 7,     // 263: alias not open, unknown device type
    ErrOutOfMemory = ErrBase + 8,           // 264
    ErrDeviceOpen = ErrBase + 9,            // 265
    ErrCannotLoadDriver = ErrBase + 10,     // 266: the video module is missing or broken
    ErrMissingCommandString = ErrBase + 11, // 267
    ErrParamOverflow = ErrBase + 12,        // 268: reply longer than the caller's buffer
    ErrMissingStringArgument = ErrBase + 13,// 269
    ErrBadInteger = ErrBase + 14,           // 270
    ErrMissingParameter = ErrBase + 17,     // 273
    ErrUnsupportedFunction = ErrBase + 18,  // 274
    ErrFileNotFound = ErrBase + 19,         // 275
    ErrDeviceNotReady = ErrBase + 20,       // 276
    ErrInternal = ErrBase + 21,             // 277
    ErrOutOfRange = ErrBase + 26,           // 282
    ErrDuplicateAlias = ErrBase + 33,       // 289
    ErrBadConstant = ErrBase + 34,          // 290
    ErrMissingDeviceName = ErrBase + 36,    // 292
    ErrBadTimeFormat = ErrBase + 37,        // 293
    ErrNoClosingQuote = ErrBase + 38,       // 294
    ErrInvalidFile = ErrBase + 40,          // 296
    ErrFilenameRequired = ErrBase + 48,     // 304
    ErrExtraCharacters = ErrBase + 49,      // 305
    ErrNoWindow = ErrBase + 90,             // 346
    ErrCreateWindow = ErrBase + 91,         // 347
    ErrFileRead = ErrBase + 92,             // 348
};

// Mode words of "status <alias> mode".
namespace mode {
inline const QString NotReady = QStringLiteral("not ready");
inline const QString Paused = QStringLiteral("paused");
inline const QString Playing = QStringLiteral("playing");
inline const QString Stopped = QStringLiteral("stopped");
inline const QString Seeking = QStringLiteral("seeking");
} // namespace mode

// Device types the layer opens.
namespace type {
inline const QString MpegVideo = QStringLiteral("MPEGVideo");
inline const QString MpegVideo2 = QStringLiteral("MPEGVideo2");
inline const QString WaveAudio = QStringLiteral("Waveaudio");
inline const QString Sequencer = QStringLiteral("Sequencer");
} // namespace type

} // namespace mci
