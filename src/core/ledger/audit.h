#pragma once
// Duplicate document numbers and the two audit hooks.
#include <QString>

// Settles which document keeps a number that several headers of kind "CJ", "CT", "XS" or "XT"
// share (also the production kinds "SC" and "ST" and the department issue "LY"), and gives every other operator's pending document (header and lines) a fresh number of
// the same kind and day. An audited document keeps its number (its author's pending leftovers of
// that number are deleted); otherwise the keeper's pending document keeps it, and when the keeper
// has none, the one entered first. Runs in one transaction. Any other kind does nothing.
void fixDuplicateDjh(const QString& djh, const QString& kind, const QString& keeper);
// The same with the current operator as keeper: the document the operator is auditing.
void fixDuplicateDjh(const QString& djh, const QString& kind);

// The place for a site-specific rule that may forbid an audit: "ok" allows it, any other answer
// is shown (title "系统提示") and the audit does not happen. The one rule: a document dated on or
// before the last settlement date is refused (the audit routines of the core refuse it too).
QString checkBeforeAudit(const QString& djh, const QString& date);
// The same before the cancellation of an audit.
QString checkBeforeUnpost(const QString& djh);
