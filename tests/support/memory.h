#pragma once

#include <QtGlobal>

// The process's resident memory now, and the most it has had, in kilobytes (Linux;
// 0 where /proc is not there).
qint64 residentKb();
qint64 peakResidentKb();
