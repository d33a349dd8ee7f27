// Precompiled for the test code: the screens' headers and the whole of Qt Test, which brings the
// whole of Qt Core with it (about half of what a suite used to parse).
#pragma once
#include "ui.h"

#include <QSignalSpy>
#include <QtTest>
