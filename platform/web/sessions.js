"use strict";
// The page's kept sessions: every game of the page records itself (the
// game writes its recording into its file system, /session.txt) and is kept
// in the page's storage as it goes, named by its start time, the newest 20;
// the bar watches the last one again, opens a recording to watch (a file
// picker, or a file dropped on the page) and saves this game's recording as
// a file. A watch is the game's own engine answered from the recording, as
// on the desktop: a recording made there watches here, one saved here
// replays there.
window.QuorvaSessions = (() => {
  const KEY = "quorva-session:";  // prefix of the sessions' storage keys
  const KEPT = 20;
  const FILE = "/session.txt";
  const SOON = 500;  // ms from a line written to the session kept

  const $ = id => document.getElementById(id);
  let page = null;     // page.js's calls
  let current = null;  // this game's session: { name, fs, timer, failed }

  const two = n => String(n).padStart(2, "0");
  function stamp(d) {
    return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}_` +
           `${two(d.getHours())}-${two(d.getMinutes())}-${two(d.getSeconds())}`;
  }
  // The kept sessions' names, oldest first; the nth game of a second after
  // the first.
  function names() {
    const all = [];
    try {
      for (let i = 0; i < localStorage.length; ++i) {
        const key = localStorage.key(i);
        if (key.startsWith(KEY)) all.push(key.slice(KEY.length));
      }
    } catch (e) { /* none */ }
    const order = name => {
      const m = /^(.{19})(?:_(\d+))?\.txt$/.exec(name);
      return m ? [m[1], Number(m[2] || 1)] : [name, 0];
    };
    return all.sort((a, b) => {
      const [x, i] = order(a), [y, j] = order(b);
      return x < y ? -1 : x > y ? 1 : i - j;
    });
  }
  function prune() {
    const all = names();
    for (let i = 0; i + KEPT < all.length; ++i) localStorage.removeItem(KEY + all[i]);
  }

  // This game's session, into the storage now. One that cannot be kept
  // (storage refused or full) never stops the game and says so once.
  function keep() {
    if (!current) return;
    if (current.timer !== null) { clearTimeout(current.timer); current.timer = null; }
    if (current.failed) return;
    const full = e => e && e.name === "QuotaExceededError";
    try {
      const text = new TextDecoder().decode(current.fs.readFile(FILE));
      const put = () => localStorage.setItem(KEY + current.name, text);
      try {
        put();
      } catch (e) {
        if (!full(e)) throw e;
        // The storage is full: the oldest sessions make room, one by one;
        // when none is left, this one goes too, and the storage is as it was.
        let kept = false;
        for (const name of names()) {
          if (name === current.name) continue;
          localStorage.removeItem(KEY + name);
          try { put(); kept = true; break; } catch (again) { if (!full(again)) throw again; }
        }
        if (!kept) {
          localStorage.removeItem(KEY + current.name);
          throw e;
        }
      }
      prune();
    } catch (e) {
      current.failed = true;
      console.warn(`quorva: this game is not kept as a session: ${e && e.message}`);
    }
  }

  function begin(fs) {
    const taken = new Set(names());
    const base = stamp(new Date());
    let name = base + ".txt";
    for (let n = 2; taken.has(name); ++n) name = `${base}_${n}.txt`;
    current = { name, fs, timer: null, failed: false };
  }
  function wrote() {
    if (current && current.timer === null) current.timer = setTimeout(keep, SOON);
  }
  function ended() {
    keep();
    current = null;
  }
  // The newest kept session: { name, text }, or null.
  function last() {
    keep();
    const all = names();
    if (all.length === 0) return null;
    const name = all[all.length - 1];
    return { name, text: localStorage.getItem(KEY + name) };
  }

  function download(name, text) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }
  const watchFile = file => file.text().then(text => page?.watch(text), () => {});

  // The buttons act on a press, as the bar's others do.
  function button(id, act) {
    const b = $(id);
    if (!b) return;
    b.addEventListener("pointerdown", e => { e.preventDefault(); if (e.isPrimary && e.button === 0) act(); });
    b.addEventListener("keydown", e => {
      if (e.key === "Enter" || e.key === " ") { e.preventDefault(); e.stopPropagation(); act(); }
    });
  }
  function attach(calls) {
    page = calls;
    const input = $("recording-file");
    button("watch-last", () => { const s = last(); if (s) page.watch(s.text); });
    button("open-recording", () => input.click());
    button("save-session", () => { const s = last(); if (s) download(s.name, s.text); });
    input.addEventListener("change", () => {
      if (input.files[0]) watchFile(input.files[0]);
      input.value = "";
    });
    addEventListener("dragover", e => e.preventDefault());
    addEventListener("drop", e => {
      e.preventDefault();
      const file = e.dataTransfer?.files?.[0];
      if (file) watchFile(file);
    });
    // A page left keeps what its game wrote so far.
    addEventListener("pagehide", keep);
  }

  return { attach, begin, wrote, ended, last, names };
})();
