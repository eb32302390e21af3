// The game's kept files (its jackpot) in the page's storage: IndexedDB, each
// file's bytes under its name, a save done only once the browser says it is
// on disk. Pages of earlier builds kept them in localStorage, as hex under
// "quorva:NAME": read while IndexedDB holds no newer copy, and the place of
// the saves where IndexedDB cannot be opened. Only the names asked for are
// read: nothing stored can stand in for a data file.
// MendWebSaveOnDisk: a save is done at its transaction's complete, written
// with strict durability, so a browser killed after it keeps it.
// The build writes it into the page's script (page.cmake), as `saves`.
const saves = (() => {
  const OLD = "quorva:", DB = "quorva", STORE = "files";
  let db = null;

  const done = request => new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  async function open() {
    if (db) return db;
    try {
      const request = indexedDB.open(DB, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(STORE);
      db = await done(request);
      // Storage cleared meanwhile (by another page, by the browser): the
      // next saves go to localStorage, which a page then reads, IndexedDB
      // being empty.
      db.onversionchange = db.onclose = () => { db.close(); db = null; };
    } catch (e) {
      db = null;  // no IndexedDB here: localStorage alone
    }
    return db;
  }
  const fromHex = hex => /^([0-9a-f]{2})*$/i.test(hex)
    ? Uint8Array.from(hex.match(/../g) || [], h => parseInt(h, 16)) : null;
  // 2 when the storage is full, 1 when it refuses.
  const failure = e => e && e.name === "QuotaExceededError" ? 2 : 1;

  return {
    // names: each kept file's name and the least length it can have. The
    // files found, or why none can be: "refused" (the storage cannot be
    // read) or "damaged" (what it holds for `name` is no such file).
    async load(names) {
      const files = new Map();
      const base = await open();
      for (const [name, least] of Object.entries(names)) {
        let bytes;
        try {
          if (base) bytes = await done(base.transaction(STORE).objectStore(STORE).get(name));
          if (bytes === undefined) {
            const hex = localStorage.getItem(OLD + name);
            if (hex === null) continue;
            bytes = fromHex(hex);
          }
        } catch (e) {
          return { error: "refused" };
        }
        if (!(bytes instanceof Uint8Array) || bytes.length < least) return { error: "damaged", name };
        files.set(name, bytes);
      }
      return { files };
    },
    // The file's bytes kept: 0 once on disk (a promise of it with
    // IndexedDB), else as failure() says.
    keep(name, bytes) {
      if (!db) {
        try {
          localStorage.setItem(OLD + name, Array.from(bytes, b => b.toString(16).padStart(2, "0")).join(""));
          return 0;
        } catch (e) {
          return failure(e);
        }
      }
      return new Promise(resolve => {
        try {
          const t = db.transaction(STORE, "readwrite", { durability: "strict" });
          t.objectStore(STORE).put(bytes.slice(), name);
          t.oncomplete = () => resolve(0);
          t.onabort = () => resolve(failure(t.error));
          t.commit?.();
        } catch (e) {
          resolve(failure(e));
        }
      });
    },
  };
})();
