/*
 * Translates a libcurl result into the program's transfer codes, one for a download and one for an
 * upload, plus a cause number. MapCurlResult answers success itself, looks other codes up in kRows
 * and falls back to a plain failure for codes without a row. A failed certificate check is split
 * further by the verify result. There is no changing state, so any thread may call it.
 */
#include "sync/CurlResults.h"

#include "sync/TransferRequest.h"

namespace {

// One row serves both directions, because the mapping is not told which one ran.
// CURLE_LOGIN_DENIED, for instance, gives kTransferFailed for a download, kTransferConnectFailed
// for an upload and kInternetErrorLoginFailure as the cause. The first matching row wins, so a
// code should have only one.
struct Row {
    CURLcode code;
    int32_t download;
    int32_t upload;
    // 0 where the row has no cause number to give, as for CURLE_OUT_OF_MEMORY.
    uint32_t cause;
};

// Before the login, a failed upload is "not connected" (-997); a refused
// path or STOR is "remote file not created" (-996); a download that cannot
// open the remote file is 5.
constexpr Row kRows[] = {
    {CURLE_FAILED_INIT, kTransferFailed, kTransferInitFailed, 0},
    {CURLE_OUT_OF_MEMORY, kTransferFailed, kTransferInitFailed, 0},
    {CURLE_UNSUPPORTED_PROTOCOL, kTransferFailed, kTransferInitFailed, 0},
    {CURLE_URL_MALFORMAT, kTransferFailed, kTransferConnectFailed, 12005},
    {CURLE_COULDNT_RESOLVE_HOST, kTransferFailed, kTransferConnectFailed, kInternetErrorNameNotResolved},
    {CURLE_COULDNT_CONNECT, kTransferFailed, kTransferConnectFailed, kInternetErrorCannotConnect},
    {CURLE_OPERATION_TIMEDOUT, kTransferFailed, kTransferConnectFailed, kInternetErrorTimeout},
    {CURLE_LOGIN_DENIED, kTransferFailed, kTransferConnectFailed, kInternetErrorLoginFailure},
    {CURLE_FTP_ACCEPT_FAILED, kTransferFailed, kTransferConnectFailed, kInternetErrorCannotConnect},
    {CURLE_FTP_ACCEPT_TIMEOUT, kTransferFailed, kTransferConnectFailed, kInternetErrorTimeout},
    {CURLE_WEIRD_SERVER_REPLY, kTransferFailed, kTransferConnectFailed, kInternetErrorInvalidResponse},
    {CURLE_SSL_CONNECT_ERROR, kTransferFailed, kTransferConnectFailed, kInternetErrorSecureChannel},
    {CURLE_USE_SSL_FAILED, kTransferFailed, kTransferConnectFailed, kInternetErrorSecureChannel},
    {CURLE_SSL_CIPHER, kTransferFailed, kTransferConnectFailed, kInternetErrorSecureChannel},
    {CURLE_SSL_ENGINE_INITFAILED, kTransferFailed, kTransferConnectFailed, kInternetErrorSecureChannel},
    {CURLE_SSL_CACERT_BADFILE, kTransferFailed, kTransferConnectFailed, kInternetErrorInvalidCa},
    {CURLE_PEER_FAILED_VERIFICATION, kTransferFailed, kTransferConnectFailed, kInternetErrorInvalidCa},
    {CURLE_REMOTE_ACCESS_DENIED, kTransferRemoteOpenFailed, kTransferRemoteCreateFailed, kInternetErrorExtended},
    {CURLE_REMOTE_FILE_NOT_FOUND, kTransferRemoteOpenFailed, kTransferRemoteCreateFailed, kInternetErrorExtended},
    {CURLE_FTP_COULDNT_RETR_FILE, kTransferRemoteOpenFailed, kTransferFailed, kInternetErrorExtended},
    {CURLE_UPLOAD_FAILED, kTransferFailed, kTransferRemoteCreateFailed, kInternetErrorExtended},
    {CURLE_QUOTE_ERROR, kTransferFailed, kTransferRemoteCreateFailed, kInternetErrorExtended},
    {CURLE_FILESIZE_EXCEEDED, kTransferRemoteTooLarge, kTransferFailed, 0},
    {CURLE_FTP_WEIRD_PASV_REPLY, kTransferFailed, kTransferFailed, kInternetErrorInvalidResponse},
    {CURLE_FTP_WEIRD_227_FORMAT, kTransferFailed, kTransferFailed, kInternetErrorInvalidResponse},
    {CURLE_FTP_CANT_GET_HOST, kTransferFailed, kTransferFailed, kInternetErrorCannotConnect},
    {CURLE_FTP_PORT_FAILED, kTransferFailed, kTransferFailed, kInternetErrorCannotConnect},
    {CURLE_PARTIAL_FILE, kTransferFailed, kTransferFailed, kInternetErrorConnectionAborted},
    {CURLE_SEND_ERROR, kTransferFailed, kTransferFailed, kInternetErrorConnectionAborted},
    {CURLE_RECV_ERROR, kTransferFailed, kTransferFailed, kInternetErrorConnectionAborted},
    {CURLE_GOT_NOTHING, kTransferFailed, kTransferFailed, kInternetErrorConnectionAborted},
    {CURLE_SSL_SHUTDOWN_FAILED, kTransferFailed, kTransferFailed, kInternetErrorSecureChannel},
    {CURLE_ABORTED_BY_CALLBACK, kTransferFailed, kTransferFailed, kInternetErrorCancelled},
};

// The chain checked out but the certificate names another host: libcurl
// checks the name itself after the chain (and then reports the unspecific
// X509_V_ERR_UNSPECIFIED 1, or 0) or has OpenSSL check it
// (X509_V_ERR_HOSTNAME_MISMATCH 62, X509_V_ERR_IP_ADDRESS_MISMATCH 64).
// Every fault of the chain has a number of its own.
bool IsNameMismatch(long verifyResult)
{
    // Meaningful only after the peer check has failed: 0 normally stands for a good chain, and
    // here it means that something other than the chain was refused.
    return verifyResult == 0 || verifyResult == 1 || verifyResult == 62 || verifyResult == 64;
}

} // namespace

// The verify result must come from the same transfer as the code; it is looked at only for
// CURLE_PEER_FAILED_VERIFICATION.
CurlOutcome MapCurlResult(CURLcode code, long verifyResult)
{
    // Success has no row, so without this return it would fall through to the failure at the end.
    if (code == CURLE_OK)
        return {kTransferDone, kTransferDone, 0};
    for (const Row& row : kRows) {
        if (row.code != code)
            continue;
        CurlOutcome outcome{row.download, row.upload, row.cause};
        // With verify result 62 the cause becomes kInternetErrorCertCommonName; with 10, an
        // expired certificate, the row's kInternetErrorInvalidCa stays.
        if (code == CURLE_PEER_FAILED_VERIFICATION && IsNameMismatch(verifyResult))
            outcome.cause = kInternetErrorCertCommonName;
        return outcome;
    }
    // Codes without a row end here, CURLE_WRITE_ERROR for example: failed in both directions, with
    // no cause.
    return {kTransferFailed, kTransferFailed, 0};
}
