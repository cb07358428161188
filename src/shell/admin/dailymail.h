#pragma once
// The daily report mail, sent by the main window's one-shot mail timer when gParams.mailDue is
// "1": yesterday's figures to the configured mailbox. The mail counts as sent for today only
// after the server took it; a failure is written to the operation log and the mail stays due,
// so it is tried again the next time it falls due. Blocks until the SMTP exchange ends.
void sendDailyMail();
