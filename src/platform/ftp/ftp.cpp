/*
 * Gives the program an FTP connection on one libcurl easy handle. ftpConnect sets the login,
 * passive mode, a connect timeout and the proxy choice, tries the login at once by listing the
 * root folder, and hands back a CurlFtp that owns the handle. CurlFtp keeps a current folder as
 * text; SetCurrentDirectory and GetFile resolve names against it, and both go through perform,
 * which points the handle at a URL built from the base and the encoded path. A listing's bytes are
 * thrown away; a download's bytes go into a QFile.
 */
#include "platform/ftp/ftp.h"

#include <QFile>
#include <QUrl>
#include <curl/curl.h>

namespace platform {

namespace {

// libcurl's write callback for downloads. Any return other than size * count, such as a failed or
// short write, makes libcurl stop the transfer with an error, so perform returns false.
size_t writeToFile(char* data, size_t size, size_t count, void* file)
{
    auto* f = static_cast<QFile*>(file);
    return static_cast<size_t>(f->write(data, static_cast<qint64>(size * count)));
}

// Claims every byte so a listing runs to its end without keeping anything.
size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

class CurlFtp : public FtpConnection {
public:
    CurlFtp(CURL* curl, QString base) : curl_(curl), base_(std::move(base)) {}
    ~CurlFtp() override { curl_easy_cleanup(curl_); }

    bool SetCurrentDirectory(const QString& folder) override
    {
        // A leading '/' makes the name absolute; otherwise it is joined to cwd_. For example, cwd_
        // "/pub/" and folder "data" give "/pub/data/". The trailing slash makes libcurl treat the
        // URL as a folder and list it.
        QString path = folder.startsWith(QLatin1Char('/')) ? folder : cwd_ + folder;
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        // Listing the folder proves that it exists.
        if (!perform(path, nullptr))
            return false;
        // cwd_ changes only after the listing succeeded, so a failed change keeps the old folder.
        cwd_ = path;
        return true;
    }

    bool GetFile(const QString& remoteFile, const QString& localPath, bool binary) override
    {
        const QString path = remoteFile.startsWith(QLatin1Char('/')) ? remoteFile : cwd_ + remoteFile;
        QFile out(localPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        // ASCII mode is asked only for a text download. It is reset afterwards because the option
        // stays on the reused handle for later listings and downloads.
        curl_easy_setopt(curl_, CURLOPT_TRANSFERTEXT, binary ? 0L : 1L);
        const bool ok = perform(path, &out);
        curl_easy_setopt(curl_, CURLOPT_TRANSFERTEXT, 0L);
        out.close();
        // The local file was already truncated when opened; on failure it is removed, so no
        // partial download is left behind.
        if (!ok)
            QFile::remove(localPath);
        return ok;
    }

    bool perform(const QString& path, QFile* into)
    {
        // Every character but '/' that needs it is percent-encoded, so folder separators survive.
        // For example, "/my file.txt" becomes "/my%20file.txt".
        const QByteArray url = (base_ + QString::fromUtf8(QUrl::toPercentEncoding(path, "/"))).toUtf8();
        curl_easy_setopt(curl_, CURLOPT_URL, url.constData());
        // Options persist on the shared handle, so each call sets the callback, its target and the
        // listing flag again. A null target means a names-only listing.
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, into ? writeToFile : discard);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, into);
        curl_easy_setopt(curl_, CURLOPT_DIRLISTONLY, into ? 0L : 1L);
        return curl_easy_perform(curl_) == CURLE_OK;
    }

private:
    CURL* curl_;
    QString base_;
    QString cwd_ = QStringLiteral("/");
};

}  // namespace

std::unique_ptr<FtpConnection> ftpConnect(const QString& host, const QString& user, const QString& password, int port,
                                          bool useProxy)
{
    // The static initialiser runs curl_global_init once per process. If it failed, every later
    // connect returns nullptr.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        return nullptr;
    CURL* curl = curl_easy_init();
    if (!curl)
        return nullptr;
    const QByteArray userName = user.toUtf8();
    const QByteArray pass = password.toUtf8();
    // libcurl copies string options, so the byte arrays may end with this function.
    curl_easy_setopt(curl, CURLOPT_USERNAME, userName.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, pass.constData());
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 1L);  // passive
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    // Keeps libcurl from using signals for its timeouts, which matters when other threads run.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!useProxy)
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    const QString base = QStringLiteral("ftp://") + host + (port > 0 ? QStringLiteral(":%1").arg(port) : QString());
    // From here the connection owns the handle, so the failure return below frees it through
    // ~CurlFtp.
    auto connection = std::make_unique<CurlFtp>(curl, base);
    // The login is tried at once, as the old connect call did.
    if (!connection->perform(QStringLiteral("/"), nullptr))
        return nullptr;
    return connection;
}

}  // namespace platform
