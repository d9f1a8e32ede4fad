// Every HII definition at once: packages, IFR, the HII protocols and the form browser.
#pragma once

#include "FormBrowser2.h"
#include "HiiConfig.h"
#include "HiiDatabase.h"
#include "HiiFont.h"
#include "HiiImage.h"
#include "HiiPackage.h"
#include "HiiString.h"
#include "Ifr.h"
