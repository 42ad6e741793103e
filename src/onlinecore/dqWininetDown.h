#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

namespace net {
class Session;
}

// One HTTP request whose body goes into a file or a text, reporting its
// stages, progress and failures as signals raised synchronously inside the
// call. The message loop runs between the blocks, so a window's stop button
// can call bStop(); the transfer notices it after the current block.
//
// Status codes: 1 session begins, 2 connecting, 3 request being opened,
// 4 request open, 5 a block arrived, 6 body complete.
// Error codes: 1 session, 2 cannot connect (also: no response from the host),
// 3 request refused, 4 stopped or the body did not arrive whole, 5 the file
// exists already, 6 no absolute path, 7 the target cannot be written,
// 8 size 0, 9 not the kind asked for (or not a 2xx response), 11 the disk is
// full (or the user's disk quota used up).
class dqWininetDown : public QObject
{
    Q_OBJECT
public:
    explicit dqWininetDown(QObject *parent = nullptr);
    ~dqWininetDown() override;

    QString Version() const { return QStringLiteral("dqPlayer WininetDown 1.0.0"); }

    void setMethod(const QString &v) { m_method = v; }
    QString Method() const { return m_method; }
    void setURL(const QString &v) { m_url = v; }
    QString URL() const { return m_url; }
    void setReferer(const QString &v) { m_referer = v; }
    QString Referer() const { return m_referer; }
    void setUserAgent(const QString &v) { m_userAgent = v; }
    QString UserAgent() const { return m_userAgent; }
    void setCookie(const QString &v) { m_cookie = v; }
    QString Cookie() const { return m_cookie; }
    void setCharset(const QString &v) { m_charset = v; }
    QString Charset() const { return m_charset; }
    void setPakesize(int v) { m_pakesize = v; }
    int Pakesize() const { return m_pakesize; }
    void setReDown(bool v) { m_reDown = v; }
    bool ReDown() const { return m_reDown; }
    void setFileName(const QString &v) { m_fileName = v; }
    QString FileName() const { return m_fileName; }
    void setPostData(const QString &v) { m_postData = v; }
    QString PostData() const { return m_postData; }
    void setIsUpload(bool v) { m_isUpload = v; }
    bool IsUpload() const { return m_isUpload; }
    void setSplitCode(const QString &v) { m_splitCode = v; }
    QString SplitCode() const { return m_splitCode; }

    // Opens the request, sends it and keeps the response head. False (with
    // no event) for an address that cannot be split or a refused port.
    bool Download();
    // Ends a request; safe at any time.
    void bStop();
    // A response header by name (Content-Length, Content-Type, Date,
    // Last-Modified, Server; found without regard to case); the whole header
    // block without a name; "0" for other names, when idle or without headers.
    QString GetHeader(const QString &name = QString());
    // Content-Length; 1 when missing or not a number; 0 when idle.
    qint64 FileSize();
    QString FileType();
    // The cookies of URL ("name=value; ..."), or the one named, padded with
    // blanks to 256 characters; empty when there are none.
    QString GetCookie(const QString &name = QString());
    // The body decoded in Charset; empty when the download failed or stopped.
    QString DownLoadToText();
    // The body into FileName; `kind` "music" accepts audio and video types
    // only. The file is written through a temporary file in its folder and
    // replaces an old one only when the whole body arrived with a 2xx status.
    bool DownloadToFile(const QString &kind = QString());

    // The header lookup of GetHeader on a raw header block (each line ended
    // by a NUL, the status line first), for a running request with headers.
    static QString find_Header(const QByteArray &rawBlock, const QString &name);

    // The texts the song window shows for a code.
    static QString status_Text(int code);
    static QString error_Text(int code);
    // The code of the last Error raised; 0 after a transfer without one.
    int LastError() const { return m_lastError; }

    // The split address parts (host without port, port, path from its "/").
    QString host() const { return m_host; }
    int port() const { return m_port; }
    QString path() const { return m_path; }
    bool split_Url();

signals:
    void Progress(double dbFileSize, double dbFinished, double dbSpeed);
    void DownloadEnd(bool bSuccess);
    void Status(int lStatus);
    void Error(int lErrorCode);

private:
    QString requestUrl() const;
    QString bytes_To_Text(const QByteArray &bytes, const QString &charsetName) const;
    // Ends a refused or failed transfer: stop, the error, DownloadEnd(false).
    void failTransfer(int errorCode);
    // Counts a block in, works out the speed and raises Status(5) and
    // Progress. False when a handler destroyed the object meanwhile.
    bool blockReceived(qint64 size, double remote, double &received, const QElapsedTimer &clock);

    QString m_method = QStringLiteral("GET");
    QString m_url;
    QString m_referer;
    QString m_userAgent = QStringLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)");
    QString m_cookie;
    QString m_charset = QStringLiteral("gb2312");
    int m_pakesize = 1024;
    bool m_reDown = true;
    QString m_fileName;
    QString m_postData;
    bool m_isUpload = false;
    QString m_splitCode;
    int m_lastError = 0;

    bool m_https = false;
    QString m_host;
    int m_port = 80;
    QString m_path;
    bool m_running = false;
    bool m_busy = false;
    QPointer<net::Session> m_session;
    QByteArray m_rawHeaders;
    bool m_headersPresent = false;
    int m_httpStatus = 0;
    double m_startTime = 0;
    double m_elapsed = 0;
    double m_speed = 0;
};
