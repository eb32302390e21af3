#!/usr/bin/env bash
# screen: 1920x1080
# On a screen of 1920 x 1080 the window with its frame fits at scale 2: its
# client area is exactly 1280 x 960 (MendWindowFitsTheScreen).
source "$(dirname "$0")/lib.sh"
client_size_case 2
