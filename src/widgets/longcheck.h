#pragma once
// The window of a long check of the books (core/ledger/bookscheck.h): a progress dialog titled
// "系统提示" with the check's text and a 停止检查 button, shown once the check takes more than a
// moment and closed when it is over. main installs it once.
void installLongCheckProgress();
