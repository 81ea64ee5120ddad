#include "cli/CliCancel.h"

CancelToken& CliCancelToken() {
    static CancelToken token;
    return token;
}
