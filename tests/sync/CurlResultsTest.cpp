/*
 * Checks MapCurlResult, which turns a libcurl result code and a verify number into a CurlOutcome
 * with one status for downloads, one for uploads and a numeric cause. A table drives the check.
 * The two directions are compared apart because one code can end differently in each: a host that
 * can't be reached is kTransferFailed for a download but kTransferConnectFailed for an upload.
 */
#include "sync/CurlResults.h"

#include "sync/TransferRequest.h"

#include <gtest/gtest.h>

namespace {

TEST(CurlResults, MapToStatusesAndNumberedCauses)
{
    struct Case {
        CURLcode code;
        // The verify number is varied only beside CURLE_PEER_FAILED_VERIFICATION, where 20 gives
        // cause 12045 while 0 and 62 both give 12038.
        long verify;
        int32_t download;
        int32_t upload;
        uint32_t cause;
    };
    const Case cases[] = {
        {CURLE_OK, 0, kTransferDone, kTransferDone, 0},
        {CURLE_COULDNT_RESOLVE_HOST, 0, kTransferFailed, kTransferConnectFailed, 12007},
        {CURLE_COULDNT_CONNECT, 0, kTransferFailed, kTransferConnectFailed, 12029},
        {CURLE_LOGIN_DENIED, 0, kTransferFailed, kTransferConnectFailed, 12014},
        {CURLE_OPERATION_TIMEDOUT, 0, kTransferFailed, kTransferConnectFailed, 12002},
        {CURLE_UPLOAD_FAILED, 0, kTransferFailed, kTransferRemoteCreateFailed, 12003},
        {CURLE_REMOTE_ACCESS_DENIED, 0, kTransferRemoteOpenFailed, kTransferRemoteCreateFailed, 12003},
        {CURLE_REMOTE_FILE_NOT_FOUND, 0, kTransferRemoteOpenFailed, kTransferRemoteCreateFailed, 12003},
        {CURLE_FTP_COULDNT_RETR_FILE, 0, kTransferRemoteOpenFailed, kTransferFailed, 12003},
        {CURLE_FILESIZE_EXCEEDED, 0, kTransferRemoteTooLarge, kTransferFailed, 0},
        {CURLE_SSL_CONNECT_ERROR, 0, kTransferFailed, kTransferConnectFailed, 12157},
        {CURLE_USE_SSL_FAILED, 0, kTransferFailed, kTransferConnectFailed, 12157},
        {CURLE_PEER_FAILED_VERIFICATION, 20, kTransferFailed, kTransferConnectFailed, 12045},
        {CURLE_PEER_FAILED_VERIFICATION, 0, kTransferFailed, kTransferConnectFailed, 12038},
        {CURLE_PEER_FAILED_VERIFICATION, 62, kTransferFailed, kTransferConnectFailed, 12038},
        {CURLE_FAILED_INIT, 0, kTransferFailed, kTransferInitFailed, 0},
        {CURLE_RECV_ERROR, 0, kTransferFailed, kTransferFailed, 12030},
        {CURLE_BAD_FUNCTION_ARGUMENT, 0, kTransferFailed, kTransferFailed, 0},
    };
    for (const Case& c : cases) {
        CurlOutcome o = MapCurlResult(c.code, c.verify);
        // EXPECT lets the loop run on after a mismatch, so the message has to name the code for
        // the failing row to be found.
        EXPECT_EQ(o.download_status, c.download) << "code " << static_cast<int>(c.code);
        EXPECT_EQ(o.upload_status, c.upload) << "code " << static_cast<int>(c.code);
        EXPECT_EQ(o.cause, c.cause) << "code " << static_cast<int>(c.code);
    }
}

} // namespace
