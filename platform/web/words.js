// The table in words for a screen reader: the game's sentences (say, from
// page.js) spoken by a polite live region, the plays' lines in a log that
// the bar opens, the canvas named, the bar's focus shown. A place not yet
// handed to the region gives way to a newer one.
window.quorvaWords = (() => {
  const PLACE = 1, LOG = 2, SETTLE = 150, KEEP = 12, SHOWN = 4;
  const $ = id => document.getElementById(id);
  const add = (tag, attrs, to = document.body) => to.appendChild(Object.assign(document.createElement(tag), attrs));
  add("style", { textContent:
    ".unseen{position:absolute;width:1px;height:1px;margin:-1px;overflow:hidden;clip-path:inset(50%);" +
    "white-space:nowrap}#bar button:focus-visible,#view:focus-visible{outline:3px solid #ff5;outline-offset:-3px}" +
    "#plays{position:fixed;left:8px;top:8px;max-width:30em;max-height:90vh;overflow:auto;padding:0 1em;" +
    "background:#000;color:#fff;border:2px solid #55f;user-select:text}#plays h2{font-size:17px;color:#ff5}" },
  document.head);

  const view = $("view"), bar = $("bar");
  view.tabIndex = 0;
  for (const [k, v] of [["role", "application"], ["aria-label", "Quorva table"], ["aria-describedby", "view-help"]])
    view.setAttribute(k, v);
  add("p", { id: "view-help", className: "unseen", textContent:
    "Arrows move between the buttons, spots and Play; Enter presses; Escape ends; Tab: the bar." });
  const region = add("div", { id: "said", className: "unseen" });
  region.setAttribute("role", "status");
  region.setAttribute("aria-live", "polite");

  const panel = add("section", { id: "plays", hidden: true,
    innerHTML: '<h2 id="plays-h">Last plays</h2><p>No play yet.</p><ol></ol>' });
  panel.setAttribute("aria-labelledby", "plays-h");
  const list = panel.querySelector("ol");
  const open = bar.insertBefore(Object.assign(document.createElement("button"), { id: "log", type: "button",
    title: "Last plays", innerHTML: '<svg viewBox="0 0 24 24" width="24" height="24" aria-hidden="true">' +
    '<path d="M8 6h12M8 12h12M8 18h12M4 6v0M4 12v0M4 18v0"/></svg>' }), $("full"));
  open.setAttribute("aria-label", "Last plays");
  open.setAttribute("aria-expanded", "false");
  open.setAttribute("aria-controls", "plays");
  const toggle = () => open.setAttribute("aria-expanded", String(!(panel.hidden = !panel.hidden)));
  open.addEventListener("pointerdown", e => { e.preventDefault(); if (e.isPrimary && e.button === 0) toggle(); });
  open.addEventListener("keydown", e => {
    if (e.key === "Enter" || e.key === " ") { e.preventDefault(); e.stopPropagation(); toggle(); back(); }
  });

  // What a test watches: every sentence as the region took it, every log line.
  const watch = { said: [], logged: [] };
  let pending = [], timer = null;
  function flush() {
    timer = null;
    for (const { text } of pending) { add("p", { textContent: text }, region); watch.said.push(text); }
    pending = [];
    while (region.childElementCount > SHOWN) region.firstElementChild.remove();
  }
  function say(text, kind) {
    if (kind === LOG) {
      list.prepend(Object.assign(document.createElement("li"), { textContent: text }));
      while (list.childElementCount > KEEP) list.lastElementChild.remove();
      panel.querySelector("p").hidden = true;
      watch.logged.push(text);
      return;
    }
    if (kind === PLACE) pending = pending.filter(p => !p.place);
    pending.push({ text, place: kind === PLACE });
    timer ??= setTimeout(flush, SETTLE);
  }
  // After a bar button worked by the keyboard the keys go back to the table.
  function back() { if (!view.hidden) view.focus({ preventScroll: true }); }
  return { say, back, watch };
})();
