"use strict";
// The page's side of the game's machine: it draws what the game presents,
// plays its notes, queues the player's input and keeps the game's files in
// the page's storage. Its handlers only queue and wake; the game reads the
// queue when it waits. The bar beside the picture and the keys F11 and F12
// are the page's own: the game never sees them. The table in words for a
// screen reader (words.js) is written in before it by the build.
@WORDS@
(() => {
  const W = 640, H = 480;
  // The data files and the input events' numbers, written in by the build
  // (page.cmake) from the game's and the backend's headers.
  const DATA = @DATA_FILES@;
  // MendWebStorageHoldsOnlySaves: the save folder's one file, the only name
  // read from the storage, and the least it holds (a jackpot's eight bytes).
  const SAVES = { "@JACKPOT_FILE@": 8, "settings.ini": 0 };
  const SHOTS = "quorva-screenshots";  // the last screenshot's number, not a file
  const SOUND = "quorva-sound";  // "off" when the player switched the sound off
  const @EVENTS@;
  @SAVES@
  const ARROWS = { ArrowLeft: 0, ArrowRight: 1, ArrowUp: 2, ArrowDown: 3 };
  // A standard gamepad's buttons: A, B, Back, and the D-pad up, down, left,
  // right; every other button is a key of its own, beyond the keyboard's.
  const PAD_A = 0, PAD_B = 1, PAD_BACK = 8, PAD_DPAD = { 12: 2, 13: 3, 14: 0, 15: 1 };
  const PAD_KEYS = 1024, STICK_DEAD = 0.2;
  const KEY_ESCAPE = 27, KEY_HURRY = 32;  // any key but Escape cuts an action's pauses
  const BAR = 50;           // the bar's thickness in CSS pixels, its gap included
  const CRISP = 0.9;        // a whole scale is kept while it fills this much of the room
  const AUDIO_REST = 1000;  // ms of silence after the last note before the audio sleeps

  const $ = id => document.getElementById(id);
  // The game's 640 x 480 pixels are on the canvas "screen", never shown;
  // "view" shows them, a whole number of its pixels for each.
  const canvas = $("screen"), view = $("view"), cover = $("cover"), go = $("go"), bar = $("bar");
  const pointer = $("pointer"), turn = $("turn"), turnBar = $("turn-bar");
  const ctx = canvas.getContext("2d", { alpha: false });
  let viewCtx = null, viewScale = 0;
  const image = ctx.createImageData(W, H);
  const rgba = new Uint32Array(image.data.buffer);
  // For tests: ?timeofday=SECONDS holds the time of day still.
  const params = new URLSearchParams(location.search);
  const fixedTime = params.has("timeofday") ? Number(params.get("timeofday")) : null;
  // What a test can watch: "cover", "loading", "running", "resting", "ended".
  const watch = window.quorva = { state: "cover", rests: 0, status: null, scale: 0, audio: "none" };
  const touch = matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0;
  go.textContent = touch ? "Tap to play" : "Click to play";
  // MendWebStorageHoldsOnlySaves: a page opened as a file can fetch nothing,
  // so the game cannot load: the cover says how to serve the folder.
  const asFile = location.protocol === "file:";
  if (asFile) {
    go.textContent = "Serve this folder to play";
    $("turn").insertAdjacentHTML("beforebegin", "<p>A browser plays the game only from a web server: run " +
      "<b>make serve</b> in the game's source (or any static web server in this folder) and open the address it gives.</p>");
  }
  // On a phone held upright the cover and then the bar (until the first
  // press on the table) say once, quietly, that on its side the table is
  // larger.
  let turnTold = false;
  const upright = () => touch && innerHeight > innerWidth;

  let audio = null, volume = null;  // made by the first click: sound needs a gesture
  let game = null;                  // the running game's machine

  // While the cover is shown the WebAssembly is fetched and compiled and the
  // data files are fetched, so the click goes straight to the table. After
  // a failure the next click tries again.
  async function compile() {
    const response = fetch("quorva.wasm");
    try {
      return await WebAssembly.compileStreaming(response);
    } catch (e) {  // served without its type: compiled from the bytes
      const r = await fetch("quorva.wasm");
      if (!r.ok) throw new Error("quorva.wasm: " + r.status);
      return WebAssembly.compile(await r.arrayBuffer());
    }
  }
  const fetchData = () => Promise.all(DATA.map(async name => {
    const r = await fetch(name);
    if (!r.ok) throw new Error(name + ": " + r.status);
    return new Uint8Array(await r.arrayBuffer());
  }));
  let wasm = compile(), data = fetchData();
  wasm.catch(() => {});
  data.catch(() => {});

  // --- the picture and the bar ------------------------------------------------

  // The pointer that the keys and a pad move: the page cannot move the
  // mouse's, so it draws its own over the picture until the mouse moves.
  const drawn = { x: 0, y: 0, on: false, visible: false };
  function placePointer() {
    pointer.hidden = !(drawn.on && drawn.visible);
    if (pointer.hidden) return;
    const r = view.getBoundingClientRect();
    pointer.style.left = r.left + (drawn.x + 0.5) * r.width / W + "px";
    pointer.style.top = r.top + (drawn.y + 0.5) * r.height / H + "px";
  }


  // The largest 4:3 picture that fits the page beside the bar. The bar goes
  // along the side with room to spare: below the picture on a tall page,
  // at its right on a wide one. A whole number of device pixels a game pixel
  // while that fills most of the room, so every pixel is the same square;
  // past that, as many device pixels as fit: the picture is enlarged
  // crisply by the next whole number and the browser's smooth scaling takes
  // it down the rest of the way, so every stroke keeps one width and only
  // its edges soften. The picture's corner lies on a device pixel.
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const vw = innerWidth, vh = innerHeight;
    const wide = vw * H > vh * W;
    const roomW = (wide ? vw - BAR : vw) * dpr, roomH = (wide ? vh : vh - BAR) * dpr;
    const most = Math.max(0.25, Math.min(roomW / W, roomH / H));
    const whole = Math.floor(most);
    const scale = whole >= 1 && whole >= CRISP * most ? whole : most;
    const dw = Math.floor(W * scale), dh = Math.floor(H * scale);
    const groupW = (dw / dpr) + (wide ? BAR : 0), groupH = (dh / dpr) + (wide ? 0 : BAR);
    const left = Math.round(Math.max(0, (vw - groupW) / 2) * dpr) / dpr;
    const top = Math.round(Math.max(0, (vh - groupH) / 2) * dpr) / dpr;
    Object.assign(view.style, { width: dw / dpr + "px", height: dh / dpr + "px",
                                left: left + "px", top: top + "px" });
    const k = Math.max(1, Math.ceil(scale - 1e-9));
    if (k !== viewScale) {
      viewScale = k;
      view.width = W * k;
      view.height = H * k;
      viewCtx = view.getContext("2d", { alpha: false });
      viewCtx.imageSmoothingEnabled = false;
      show(0, 0, W, H);
    }
    view.classList.toggle("smooth", W * k !== dw);
    bar.className = wide ? "down" : "";
    Object.assign(bar.style, wide
      ? { left: left + dw / dpr + "px", top: top + "px", width: BAR + "px", height: dh / dpr + "px" }
      : { left: left + "px", top: top + dh / dpr + "px", width: dw / dpr + "px", height: BAR + "px" });
    watch.scale = dw / W;
    turn.hidden = turnTold || !upright();
    if (!upright() && !turnBar.hidden) turnBar.hidden = true;
    placePointer();
  }
  // Game pixels of the screen onto the view, each a k x k square.
  function show(x, y, w, h) {
    const k = viewScale;
    viewCtx.drawImage(canvas, x, y, w, h, x * k, y * k, w * k, h * k);
  }
  addEventListener("resize", fit);
  fit();

  // A pointer position to the game's pixel under it, through the same
  // transform that placed the picture.
  function at(e) {
    const r = view.getBoundingClientRect();
    const x = Math.floor((e.clientX - r.left) * W / r.width), y = Math.floor((e.clientY - r.top) * H / r.height);
    return [Math.min(W - 1, Math.max(0, x)), Math.min(H - 1, Math.max(0, y))];
  }

  function keyCode(e) {
    if (e.key === "Escape") return KEY_ESCAPE;
    if (e.key.length === 1) {
      const c = e.key.charCodeAt(0);
      if (c >= 32 && c <= 126) return c;
    }
    return 256 + (e.keyCode & 0xff);
  }
  const MODIFIERS = new Set(["Shift", "Control", "Alt", "Meta", "AltGraph", "CapsLock", "NumLock",
                             "ScrollLock", "OS", "Fn"]);

  // The picture as it stands, one pixel a pixel (the canvas holds exactly
  // the game's 640 x 480 pixels in its palette), downloaded as the next
  // quorva-NNNN.png. The numbers go on across pages and reloads; in a page
  // whose storage refuses, from the last one this page gave.
  let lastShot = 0;
  function screenshot() {
    let n = lastShot + 1;
    try {
      n = Math.max(n, (parseInt(localStorage.getItem(SHOTS), 10) || 0) + 1);
      localStorage.setItem(SHOTS, String(n));
    } catch (e) { /* numbered within this page */ }
    lastShot = n;
    const name = "quorva-" + String(n).padStart(4, "0") + ".png";
    // The bitmap is taken now; only its encoding comes later.
    canvas.toBlob(blob => {
      if (!blob) return;
      const link = document.createElement("a");
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }, "image/png");
  }

  // Fullscreen holds the picture and its bar; a phone is asked to turn to
  // landscape where its browser lets a page ask.
  function fullscreen() {
    const root = document.documentElement;
    if (document.fullscreenElement) {
      document.exitFullscreen?.().catch(() => {});
      return;
    }
    const entered = (root.requestFullscreen || root.webkitRequestFullscreen)?.call(root, { navigationUI: "hide" });
    Promise.resolve(entered).then(() => {
      if (touch && screen.orientation?.lock) screen.orientation.lock("landscape").catch(() => {});
    }).catch(() => {});
  }
  if (!(document.documentElement.requestFullscreen || document.documentElement.webkitRequestFullscreen)) {
    $("full").disabled = true;  // a phone's browser that has none
  }

  // --- the sound ----------------------------------------------------------------

  // The game's settings, as the game tells them (settings below) once it
  // has read its settings file: the bar's sound and pace buttons show them.
  let soundOn = true, brisk = false;
  function showSettings() {
    $("sound").setAttribute("aria-pressed", String(soundOn));
    $("sound").title = soundOn ? "Sound on: switch it off (F5)" : "Sound off: switch it on (F5)";
    $("pace").setAttribute("aria-pressed", String(brisk));
    $("pace").title = brisk ? "Brisk pace: back to the classic one (F6)" : "Classic pace: brisk (F6)";
  }
  showSettings();

  // The audio runs only while notes sound: it is suspended a moment after
  // the last one and resumed for the next, as the desktop closes and opens
  // its sound device, so a resting page keeps no audio stream open.
  let voices = [], audioRest = null;
  function noteAudio() { watch.audio = audio ? audio.state : "none"; }
  function awake() {
    if (audioRest !== null) { clearTimeout(audioRest); audioRest = null; }
    if (audio.state === "suspended") audio.resume().then(noteAudio, noteAudio);
  }
  function restLater() {
    if (audioRest !== null) clearTimeout(audioRest);
    const last = voices.reduce((t, v) => Math.max(t, v.end), audio.currentTime);
    audioRest = setTimeout(() => {
      audioRest = null;
      if (voices.length === 0 && audio.state === "running") audio.suspend().then(noteAudio, noteAudio);
      else if (voices.length) restLater();
    }, Math.max(0, last - audio.currentTime) * 1000 + AUDIO_REST);
  }
  function hush() {
    for (const v of voices) { try { v.osc.stop(); } catch (e) { /* not started */ } }
    voices = [];
    if (audio) restLater();
  }
  // The notes' times are the game's clock's: with the sound off they pass
  // in silence, none made at all.
  function sound(frequencies, noteSeconds, sounding, loudness) {
    if (!audio || frequencies.length === 0) return;
    volume.gain.value = 0.08 * loudness;  // a square wave is loud
    awake();
    const start = audio.currentTime + 0.005;
    frequencies.forEach((f, i) => {
      const osc = audio.createOscillator();
      const v = { osc, end: start + (i + sounding) * noteSeconds };
      osc.type = "square";
      osc.frequency.value = f;
      osc.connect(volume);
      osc.start(start + i * noteSeconds);
      osc.stop(v.end);
      osc.onended = () => { voices = voices.filter(o => o !== v); };
      voices.push(v);
    });
    restLater();
  }
  function openAudio() {
    if (audio) { awake(); restLater(); return; }
    try {
      audio = new AudioContext();
      volume = audio.createGain();
      volume.connect(audio.destination);
      audio.onstatechange = noteAudio;
      noteAudio();
      restLater();
    } catch (e) {
      audio = null;  // the notes keep their time in silence
    }
  }

  // --- the game's machine -------------------------------------------------------

  // A machine that watches the recording `recorded` (text), or plays (null).
  function newMachine(files, recorded) {
    const m = { events: [], wake: null, palette: null, fs: null, alive: true, recorded };
    const push = (kind, a, b) => {
      m.events.push([kind, a, b]);
      if (m.wake) m.wake();
    };
    m.key = code => push(EV_KEY, code, 0);
    m.push = push;
    m.close = () => push(EV_CLOSE, 0, 0);
    m.onKey = e => {
      // F11, F12 and Tab (to the bar's buttons) are the page's own.
      if (e.key === "F11" || e.key === "F12" || e.key === "Tab") return;
      if (e.ctrlKey || e.metaKey || MODIFIERS.has(e.key)) return;  // the browser's own keys
      if (e.key === "Tab") return;  // the focus's, to the bar and back
      e.preventDefault();
      // The arrows move the pointer, one place a key (with Shift a few
      // pixels, on while held); Enter and Space press where it is.
      const arrow = ARROWS[e.key];
      if (arrow !== undefined) {
        if (e.shiftKey) push(EV_NUDGE, arrow, 0); else if (!e.repeat) push(EV_STEP, arrow, 0);
        return;
      }
      if (e.repeat) return;
      push(e.key === "Enter" || e.key === " " ? EV_HERE : EV_KEY, keyCode(e), 0);
    };
    // A pad's buttons as they went down since the last look; its stick.
    m.pad = (index, button) => {
      if (button === PAD_A) push(EV_HERE, PAD_KEYS + button, 0);
      else if (button === PAD_B || button === PAD_BACK) push(EV_KEY, KEY_ESCAPE, 0);
      else if (PAD_DPAD[button] !== undefined) push(EV_STEP, PAD_DPAD[button], 0);
      else push(EV_KEY, PAD_KEYS + button, 0);
    };
    m.stick = (x, y) => push(EV_STICK, Math.round(x * 1000), Math.round(y * 1000));
    // A move only updates where the pointer is; the game looks at it when it
    // next turns, so moving over an idle table costs nothing. A finger is a
    // left press where it lands; only the first finger counts.
    m.onMove = e => {
      if (!e.isPrimary) return;
      if (drawn.on) { drawn.on = false; placePointer(); }
      const [x, y] = at(e);
      const last = m.events[m.events.length - 1];
      if (last && last[0] === EV_MOVE) { last[1] = x; last[2] = y; } else m.events.push([EV_MOVE, x, y]);
    };
    m.onDown = e => {
      e.preventDefault();
      turnBar.hidden = true;  // said once, until the first press
      if (!e.isPrimary || e.button !== 0) return;
      const [x, y] = at(e);
      push(EV_PRESS, x, y);
    };
    // Leaving the page closes the game's window: the play in progress is
    // settled at once and the jackpot kept before the page goes.
    // MendWebSaveOnDisk: the browser gives a page it closes a few
    // milliseconds, so the pictures of the rest of the play are not drawn.
    m.onHide = () => { m.leaving = true; push(EV_CLOSE, 0, 0); };
    // A page hidden or frozen may be ended by its browser without another
    // word (a log-out, a shutdown, a tab discarded): the play in progress
    // is settled at once and kept, and the game goes on.
    // A watch has nothing to keep: it goes on.
    m.onVisibility = () => {
      if (document.visibilityState !== "hidden") { showUnseen(); return; }
      if (recorded === null) push(EV_RUSH, 0, 0);
    };
    // A hidden page puts nothing on its canvas: the picture it drew is shown
    // whole when the page is seen again. Putting each frame of the rest of
    // the play on the canvas was most of a hidden page's settling, so its
    // play is kept that much sooner.
    const showUnseen = () => {
      if (!m.unseen) return;
      m.unseen = false;
      ctx.putImageData(image, 0, 0);
      show(0, 0, W, H);
    };
    m.onFreeze = () => { if (recorded === null) push(EV_RUSH, 0, 0); };

    m.page = {
      open(palette) {
        m.palette = palette.map(c => 0xff000000 | ((c & 0xff) << 16) | (c & 0xff00) | (c >>> 16));
        view.hidden = false;
        bar.hidden = false;
        fit();
        quorvaWords.back();
        return 1;
      },
      present(fb, x, y, w, h) {
        if (m.leaving) return;
        const pal = m.palette;
        for (let row = y; row < y + h; ++row)
          for (let i = row * W + x, end = i + w; i < end; ++i) rgba[i] = pal[fb[i] & 15];
        if (document.visibilityState === "hidden") { m.unseen = true; return; }
        ctx.putImageData(image, 0, 0, x, y, w, h);
        show(x, y, w, h);
      },
      timeOfDay() {
        if (fixedTime !== null) return fixedTime;
        const d = new Date();
        return (d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds()) +
               Math.floor(d.getMilliseconds() / 10) / 100;
      },
      takeEvents(room) { return m.events.splice(0, room); },
      // The game goes on within the call of m.wake: in a page being left
      // that is within its pagehide, whose handler alone the browser is sure
      // to run to its end (MendWebSaveOnDisk).
      sleep(ms, resting, resume) {
        let timer = null;
        m.wake = () => {
          m.wake = null;
          if (timer !== null) clearTimeout(timer);
          if (m.alive) watch.state = "running";
          resume();
        };
        if (ms >= 0) timer = setTimeout(m.wake, ms);
        if (resting) { watch.state = "resting"; ++watch.rests; }
      },
      sound,
      hush,
      cursor(visible) {
        view.style.cursor = visible ? "default" : "none";
        drawn.visible = !!visible;
        placePointer();
      },
      warp(x, y) {
        Object.assign(drawn, { x, y, on: true });
        placePointer();
      },
      say: (text, kind) => quorvaWords.say(text, kind),
      // The data files and the kept files (read before the game started)
      // into the game's folder; 1 when the page's storage refuses to be
      // read, 2 when another tab or window of the page holds it, 3 when what
      // it holds for a kept file is no such file.
      restore(FS) {
        m.fs = FS;
        FS.mkdir("/play");
        FS.chdir("/play");
        DATA.forEach((name, i) => FS.writeFile(name, files[i]));
        if (m.recorded !== null) FS.writeFile("/watch.txt", m.recorded);
        else window.QuorvaSessions?.begin(FS);
        if (!m.held) return 2;
        if (m.saved.error) return m.saved.error === "damaged" ? 3 : 1;
        m.saved.files.forEach((bytes, name) => FS.writeFile(name, bytes));
        // The sound switched off before the page kept a settings file.
        try {
          if (!m.saved.files.has("settings.ini") && localStorage.getItem(SOUND) === "off")
            FS.writeFile("settings.ini", "[quorva]\nsound = off\n");
        } catch (e) { /* no such sound */ }
        return 0;
      },
      // 0 when the file's bytes are on the page's lasting storage, 2 when it
      // is full, 1 when it refuses; -1 while the browser writes them, the
      // outcome then from kept().
      keep(name) {
        let r;
        try {
          r = saves.keep(name, m.fs.readFile(name));
        } catch (e) {
          r = 1;
        }
        if (typeof r === "number") return r;
        m.keeping = r;
        return -1;
      },
      // The recording to watch is in the file system (1), or none (0); the
      // session's file has grown.
      watching() { return m.recorded !== null ? 1 : 0; },
      sessionWrote() { if (m.recorded === null) window.QuorvaSessions?.wrote(); },
      kept() { return m.keeping; },
      // The game's title and its settings as the bar shows them.
      settings(title, isBrisk, isSoundOn) {
        document.title = title;
        brisk = isBrisk;
        soundOn = isSoundOn;
        if (soundOn) openAudio(); else hush();
        showSettings();
      },
      ended(status) {
        m.alive = false;
        showUnseen();
        if (m.recorded === null) window.QuorvaSessions?.ended();
        if (m.release) m.release();
        removeEventListener("keydown", m.onKey);
        view.removeEventListener("pointermove", m.onMove);
        view.removeEventListener("pointerdown", m.onDown);
        removeEventListener("pagehide", m.onHide);
        document.removeEventListener("visibilitychange", m.onVisibility);
        document.removeEventListener("freeze", m.onFreeze);
        watch.state = "ended";
        watch.status = status;
        drawn.on = false;
        placePointer();
        go.textContent = touch ? "Tap to play again" : "Click to play again";
        cover.className = "over";
        cover.hidden = false;
        game = null;
        watch.watching = false;
        hush();
        if (toWatch !== null) { const text = toWatch; toWatch = null; start(text); }
      },
    };
    addEventListener("keydown", m.onKey);
    view.addEventListener("pointermove", m.onMove);
    view.addEventListener("pointerdown", m.onDown);
    addEventListener("pagehide", m.onHide);
    document.addEventListener("visibilitychange", m.onVisibility);
    document.addEventListener("freeze", m.onFreeze);
    return m;
  }

  // MendOneGamePerPageStorage: one game at a time over the page's storage,
  // in every tab and window of the page, as one game at a time over a
  // jackpot file on the desktop: a game holds the lock SAVE_LOCK from its
  // start to its end (the browser lets it go with the page, however the page
  // ends); a game that finds it held shows the report of a jackpot file in
  // use and touches nothing. A browser without Web Locks plays without it.
  const SAVE_LOCK = "quorva-save";
  function holdSave(m) {
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise(resolve => {
      navigator.locks.request(SAVE_LOCK, { ifAvailable: true }, lock => {
        resolve(lock !== null);
        if (lock === null) return undefined;
        return new Promise(release => { m.release = release; });
      }).catch(() => resolve(true));
    });
  }

  // A watch asked for while a game runs: after its end.
  let toWatch = null;
  async function start(recorded = null) {
    if (typeof recorded !== "string") recorded = null;  // a click's event
    if (game || watch.state === "loading" || asFile) return;
    watch.state = "loading";
    if (soundOn) openAudio();  // in the click itself, as the browser wants
    let files, module;
    try {
      [files, module] = await Promise.all([data, wasm]);
    } catch (e) {
      go.textContent = "The game's files could not be loaded";
      watch.state = "cover";
      wasm = compile();
      data = fetchData();
      wasm.catch(() => {});
      data.catch(() => {});
      return;
    }
    const m = newMachine(files, recorded);
    // A watch keeps nothing in the page's storage: it holds nothing there.
    m.held = recorded !== null || await holdSave(m);
    watch.watching = recorded !== null;
    if (m.held) m.saved = recorded !== null ? { files: new Map() } : await saves.load(SAVES);
    cover.hidden = true;
    game = m;
    watch.state = "running";
    if (upright() && !turnTold) {
      turnTold = true;
      turn.hidden = true;
      turnBar.hidden = false;
    }
    pollPads();
    createQuorva({
      page: game.page,
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(module, imports).then(instance => done(instance, module));
        return {};
      },
    });
  }
  // --- game controllers ----------------------------------------------------

  // Read once a display frame while a pad is connected, and not at all
  // otherwise: a button's press is the moment it goes down; the stick is
  // told while it leans and once more when it comes back to rest.
  let padFrame = null, padWas = new Map(), leaning = false;
  function pollPads() {
    if (padFrame !== null) return;
    const pads = navigator.getGamepads ? [...navigator.getGamepads()].filter(p => p && p.connected) : [];
    if (pads.length === 0) { padWas = new Map(); hearPads(); return; }
    padFrame = requestAnimationFrame(() => { padFrame = null; readPads(); pollPads(); });
  }
  function readPads() {
    const pads = [...navigator.getGamepads()].filter(p => p && p.connected);
    let x = 0, y = 0;
    const now = new Map();
    for (const p of pads) {
      const down = p.buttons.map(b => b.pressed);
      const was = padWas.get(p.index) || [];
      now.set(p.index, down);
      down.forEach((d, i) => { if (d && !was[i] && game) game.pad(p.index, i); });
      x += p.axes[0] || 0;
      y += p.axes[1] || 0;
    }
    padWas = now;
    x = Math.max(-1, Math.min(1, x));
    y = Math.max(-1, Math.min(1, y));
    const lean = Math.hypot(x, y) > STICK_DEAD;
    if (game && (lean || leaning)) game.stick(lean ? x : 0, lean ? y : 0);
    leaning = lean;
  }
  // MendWebPadsAsleep: from its first `gamepadconnected` listener to its
  // last the browser polls its pads (some 250 wakeups a second, five times a
  // blank page's), pad or none. So the page listens while it is in use and
  // while a pad is connected: PADS_QUIET ms after the page's last input with
  // no pad it stops, and its next key, press, move or return listens again.
  const PADS_QUIET = 20000;
  let hearing = false, padsQuiet = null;
  function hearPads() {
    if (!hearing) addEventListener("gamepadconnected", pollPads);
    hearing = true;
    clearTimeout(padsQuiet);
    padsQuiet = setTimeout(() => {
      if (padFrame !== null) return;  // a pad is there: heard until it goes
      removeEventListener("gamepadconnected", pollPads);
      hearing = false;
    }, PADS_QUIET);
  }
  for (const kind of ["keydown", "pointerdown", "pointermove", "focus", "pageshow"])
    addEventListener(kind, hearPads, { passive: true });
  document.addEventListener("visibilitychange", () => { if (!document.hidden) hearPads(); });
  hearPads();
  watch.pads = () => padFrame !== null;
  watch.hearing = () => hearing;

  cover.addEventListener("click", start);
  // The kept sessions' bar buttons and files (sessions.js): a watch starts at
  // once, or once the game in progress has closed.
  window.QuorvaSessions?.attach({
    watch(text) {
      if (game) { toWatch = text; game.close(); } else start(text);
    },
  });
  cover.addEventListener("keydown", e => { if (e.key === "Enter" || e.key === " ") start(); });

  // --- the bar and the page's keys ------------------------------------------

  // The bar's buttons act on a press, at once, and never take the focus
  // from the game's keys.
  function button(id, act) {
    const b = $(id);
    b.addEventListener("pointerdown", e => { e.preventDefault(); if (e.isPrimary && e.button === 0) act(); });
    b.addEventListener("keydown", e => {
      if (e.key === "Enter" || e.key === " ") { e.preventDefault(); e.stopPropagation(); act(); quorvaWords.back(); }
    });
  }
  button("end", () => game?.key(KEY_ESCAPE));
  button("hurry", () => game?.key(KEY_HURRY));
  button("shot", screenshot);
  button("full", fullscreen);
  // The game switches its settings and keeps them; the page shows them
  // when the game tells it. The press is the gesture the audio needs.
  button("sound", () => { if (!soundOn) openAudio(); game?.push(EV_SETTING, 0, 0); });
  button("pace", () => game?.push(EV_SETTING, 1, 0));

  // F11 and F12 are the page's, wherever the focus is; the game never sees them.
  addEventListener("keydown", e => {
    if (e.key !== "F11" && e.key !== "F12") return;
    e.preventDefault();
    if (e.repeat) return;
    if (e.key === "F12") screenshot(); else fullscreen();
  });

  addEventListener("contextmenu", e => e.preventDefault());
  // No scroll, bounce or zoom of the page under a finger.
  addEventListener("touchmove", e => e.preventDefault(), { passive: false });

  // Offline after one visit: the service worker keeps every file of this
  // build. It is registered once the page's own files have come, so that it
  // keeps the copies the browser holds instead of asking for them again.
  // When a new build takes over while the cover is still shown, the page is
  // loaded again, whole, from it; a running game finishes on the files it
  // has and the next visit gets the new build.
  if ("serviceWorker" in navigator && window.isSecureContext) {
    const hadController = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener("controllerchange", () => {
      if (hadController && watch.state === "cover" && !game) location.reload();
    });
    const loaded = new Promise(done =>
      document.readyState === "complete" ? done() : addEventListener("load", done, { once: true }));
    Promise.allSettled([loaded, wasm, data]).then(() =>
      navigator.serviceWorker.register("sw.js", { updateViaCache: "none" })).catch(() => {});
  }
})();
