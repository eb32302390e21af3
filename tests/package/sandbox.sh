#!/usr/bin/env bash
# sandbox.sh ROOT WRITABLE -- COMMAND...: runs the command as if the package
# unpacked in ROOT were installed: a private view of the machine in which
# ROOT's /usr/games and /usr/share/games stand in for the machine's, nothing
# but WRITABLE and /tmp can be written, and the machine itself is left as it
# was. Works for root and for an ordinary user alike (bubblewrap).
set -euo pipefail
root=$1 writable=$2
shift 2
[ "$1" = -- ] && shift

args=(--die-with-parent --tmpfs / --dev /dev --proc /proc --bind /tmp /tmp)
# The folders that hold binds of their entries, open to every user as the
# machine's are (bubblewrap makes them for root alone).
args+=(--perms 0755 --dir /usr --perms 0755 --dir /usr/share)
# bind FOLDER...: each entry read-only where it is, symbolic links as links.
bind() {
  local e
  for e in "$@"; do
    if [ -L "$e" ]; then
      args+=(--symlink "$(readlink "$e")" "$e")
    else
      args+=(--ro-bind "$e" "$e")
    fi
  done
}
for e in /*; do
  case $e in /usr | /proc | /dev | /tmp) ;; *) bind "$e" ;; esac
done
for e in /usr/*; do
  case $e in /usr/share | /usr/games) ;; *) bind "$e" ;; esac
done
for e in /usr/share/*; do
  case $e in /usr/share/games) ;; *) bind "$e" ;; esac
done
args+=(--ro-bind "$root/usr/games" /usr/games --ro-bind "$root/usr/share/games" /usr/share/games)
args+=(--bind "$writable" "$writable")
# The private root itself is read-only too, for root as for anyone.
args+=(--remount-ro /)
exec bwrap "${args[@]}" "$@"
