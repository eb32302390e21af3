#!/usr/bin/env bash
# Logging off or shutting down during a play saves the play, as the close
# button does (close.sh).
exec bash "$(dirname "$0")/close.sh" session
