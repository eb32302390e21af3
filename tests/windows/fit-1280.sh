#!/usr/bin/env bash
# screen: 1280x1024
# On a screen of 1280 x 1024 the window with its frame does not fit at scale
# 2: it starts at scale 1, its client area exactly 640 x 480
# (MendWindowFitsTheScreen).
source "$(dirname "$0")/lib.sh"
client_size_case 1
