// Drives headless Chromium through the DevTools protocol over the web
// interface, the way a person uses it: the home page with the connect dialog,
// a library page and its folders, the settings form submitted. Saves a
// screenshot of each page. Usage:
//   node webui-browser.mjs CHROMIUM BASE_URL LIBRARY_ID OUT_DIR UNREADABLE_COMIC_ID
// Prints one line per check; exits 0 when all held.
//
// The WebSocket is node's own where it has one (node 22 on), else the ws
// module (Debian's node-ws; Debian 12's node 18 has no WebSocket at all). Both
// offer the same addEventListener interface, the only one used below.
import { spawn } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

function webSocketClass() {
  if (typeof globalThis.WebSocket === 'function') return globalThis.WebSocket;
  // A CommonJS require: it searches NODE_PATH, where Debian keeps its modules
  // for a node of another origin too.
  return createRequire(import.meta.url)('ws');
}
const WebSocketClass = webSocketClass();

const [chromiumPath, base, libraryId, outDir, unreadableComicId] = process.argv.slice(2);
const profile = mkdtempSync(join(tmpdir(), 'webui-chromium-'));
const chromium = spawn(chromiumPath, ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
  '--no-default-browser-check', '--disable-extensions', '--hide-scrollbars', '--remote-debugging-port=0',
  '--user-data-dir=' + profile, 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'] });

let failed = false;
function check(condition, what) {
  console.log((condition ? 'PASS ' : 'FAIL ') + what);
  if (!condition) failed = true;
}
function finish(code) {
  try { chromium.kill('SIGKILL'); } catch (e) { /* gone */ }
  try { rmSync(profile, { recursive: true, force: true }); } catch (e) { /* kept */ }
  process.exit(code);
}
const deadline = setTimeout(() => { console.log('FAIL timed out'); finish(2); }, 90000);

const endpoint = await new Promise((resolve, reject) => {
  let text = '';
  chromium.stderr.on('data', (chunk) => {
    text += chunk.toString();
    const match = /DevTools listening on (ws:\/\/\S+)/.exec(text);
    if (match) resolve(match[1]);
  });
  chromium.on('exit', () => reject(new Error('chromium ended: ' + text)));
});

const socket = new WebSocketClass(endpoint);
await new Promise((resolve) => socket.addEventListener('open', resolve));
let nextId = 1;
const pending = new Map();
const listeners = [];
socket.addEventListener('message', (event) => {
  const message = JSON.parse(event.data);
  if (message.id && pending.has(message.id)) {
    const { resolve, reject } = pending.get(message.id);
    pending.delete(message.id);
    if (message.error) reject(new Error(message.error.message));
    else resolve(message.result);
  } else if (message.method) {
    for (const listener of [...listeners]) listener(message);
  }
});
function send(method, params = {}, sessionId = undefined) {
  const id = nextId++;
  socket.send(JSON.stringify({ id, method, params, sessionId }));
  return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
}

const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
const page = (method, params) => send(method, params, sessionId);
await page('Page.enable');
await page('Runtime.enable');
await page('Network.enable');
const consoleErrors = [];
listeners.push((message) => {
  if (message.sessionId !== sessionId) return;
  if (message.method === 'Runtime.exceptionThrown')
    consoleErrors.push(message.params.exceptionDetails.exception?.description || message.params.exceptionDetails.text);
  if (message.method === 'Runtime.consoleAPICalled' && message.params.type === 'error')
    consoleErrors.push(message.params.args.map((a) => a.value || a.description).join(' '));
});

function waitForLoad() {
  return new Promise((resolve) => {
    const listener = (message) => {
      if (message.sessionId === sessionId && message.method === 'Page.loadEventFired') {
        listeners.splice(listeners.indexOf(listener), 1);
        resolve();
      }
    };
    listeners.push(listener);
  });
}
// Resolves once a report of the reader ("currentPage:N") has been answered by
// the server: the reader sends it without waiting, and leaving the page
// before it went out would lose it.
function reportAnswered(body) {
  return new Promise((resolve) => {
    const requests = new Set();
    const listener = (message) => {
      if (message.sessionId !== sessionId) return;
      const params = message.params;
      if (message.method === 'Network.requestWillBeSent' && params.request.method === 'POST'
          && params.request.url.endsWith('/update') && params.request.postData === body) {
        requests.add(params.requestId);
      } else if ((message.method === 'Network.loadingFinished' || message.method === 'Network.loadingFailed')
                 && requests.has(params.requestId)) {
        listeners.splice(listeners.indexOf(listener), 1);
        resolve(message.method === 'Network.loadingFinished');
      }
    };
    listeners.push(listener);
  });
}
async function evaluate(expression) {
  const result = await page('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
  if (result.exceptionDetails) throw new Error(result.exceptionDetails.exception?.description || 'evaluation failed');
  return result.result.value;
}
async function waitFor(expression, what, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (await evaluate('!!(' + expression + ')')) return true;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  check(false, 'waited for ' + what);
  return false;
}
async function open(path) {
  const loaded = waitForLoad();
  await page('Page.navigate', { url: base + path });
  await loaded;
}
async function viewport(width, height, mobile) {
  await page('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: mobile ? 2 : 1, mobile });
}
async function screenshot(name) {
  await new Promise((resolve) => setTimeout(resolve, 150));
  const { data } = await page('Page.captureScreenshot', { format: 'png' });
  writeFileSync(join(outDir, name + '.png'), Buffer.from(data, 'base64'));
}
const text = () => evaluate('document.body.innerText');
// Whether the element is laid out and not hidden.
const visible = (selector) => evaluate(`(() => { const e = document.querySelector(${JSON.stringify(selector)});
  if (!e) return false; const r = e.getBoundingClientRect(); return r.width > 0 && r.height > 0; })()`);
const click = (selector) => evaluate(`document.querySelector(${JSON.stringify(selector)}).click()`);

try {
  // Home page on a desktop.
  await viewport(1280, 860, false);
  await open('/webui');
  let body = await text();
  check(body.includes('Libraries') && body.includes('Marvel & DC'), 'home page lists the library');
  check(body.includes('Update all') && body.includes('Operating system'), 'home page shows the actions and the server');
  check(await evaluate('getComputedStyle(document.querySelector(".sidebar")).display') !== 'none', 'style sheet applied');
  check(await visible('[data-library-card]'), 'library card is visible');
  await screenshot('home-desktop');

  if (await evaluate('!!document.querySelector("[data-connect-open]")')) {
    await click('[data-connect-open]');
    await waitFor('document.querySelector("[data-connect-address]") && document.querySelector("[data-connect-address]").textContent', 'connect dialog');
    const address = await evaluate('document.querySelector("[data-connect-address]").textContent');
    check(/:\d+$/.test(address), 'connect dialog shows an address: ' + address);
    check(await evaluate('[...document.querySelectorAll(".dialog [data-connect-qr]")].filter(e => !e.hidden).length') === 1,
          'one QR code is shown');
    check(await visible('.dialog .connect-qr-image'), 'QR code is drawn');
    await screenshot('connect-dialog');
    await click('[data-connect-close]');
    check(!(await evaluate('!!document.querySelector(".dialog")')), 'connect dialog closes');
  }

  await click('[data-menu]:not([data-lock-notice]) [data-menu-toggle]');
  check(await visible('[data-menu]:not([data-lock-notice]) [data-menu-popover]'), 'library actions menu opens');
  check((await text()).includes('Rescan ComicInfo.xml'), 'actions menu offers the rescan');
  await screenshot('home-menu');
  await evaluate('document.body.click()');

  // The library's maintenance lock was left behind by another computer: the
  // update fails, the card shows the problem and recovers the lock.
  await click('[data-menu]:not([data-lock-notice]) [data-menu-toggle]');
  await click('[data-update-library]');
  await waitFor('!document.querySelector("[data-lock-notice]").hidden', 'lock notice after the update', 20000);
  await click('[data-lock-notice] [data-menu-toggle]');
  check(await visible('[data-lock-notice] [data-menu-popover]'), 'lock notice opens');
  body = await text();
  check(body.includes('A maintenance lock was left behind'), 'lock notice names the problem');
  check(body.includes('other-host.invalid'), 'lock notice names the owner');
  check(await visible('[data-lock-notice-warning]'), 'lock notice warns before recovering');
  check(await evaluate('document.querySelector("[data-lock-notice-action]").textContent') === 'Recover library',
        'lock notice offers the recovery');
  await screenshot('home-lock-notice');
  await click('[data-lock-notice-action]');
  await waitFor('document.querySelector("[data-lock-notice]").hidden', 'lock notice gone after the recovery');
  check((await text()).includes('The library was recovered.'), 'recovery is confirmed');

  await click('[data-theme-toggle]');
  check(await evaluate('document.documentElement.dataset.theme') === 'dark', 'theme button switches to dark');
  await screenshot('home-dark');
  await click('[data-theme-toggle]');

  await viewport(390, 844, true);
  await open('/webui');
  check(await visible('[data-library-card]'), 'library card is visible on a phone');
  check(await evaluate('document.documentElement.scrollWidth <= window.innerWidth + 1'), 'home page fits a phone width');
  await screenshot('home-phone');

  // Library page: the root folder, then into a folder.
  await viewport(1280, 860, false);
  await open('/webui/library/' + libraryId);
  await waitFor('document.querySelector(".item-grid")', 'library content');
  body = await text();
  check(body.includes('Issue 2') && body.includes('Issue 10'), 'library page shows the folders');
  check(body.indexOf('Issue 2') < body.indexOf('Issue 10'), 'folders in natural order');
  check(body.includes('Reading lists') && body.includes('Recent'), 'library page shows its sections');
  await screenshot('library-desktop');
  await evaluate('[...document.querySelectorAll(".item")].find(e => e.textContent.includes("Issue 2")).click()');
  await waitFor('location.pathname.includes("/folder/") && document.body.innerText.includes("two")', 'folder content');
  check((await evaluate('document.querySelector("[data-browser-title]").textContent')) === 'Issue 2', 'folder title shown');
  check(await visible('[data-browser-back]'), 'back button shown inside a folder');
  await screenshot('library-folder');

  // A comic: its details, then the reader with its pages.
  await evaluate('[...document.querySelectorAll(".item")].find(e => e.textContent.includes("two")).click()');
  await waitFor('document.querySelector(".comic-details")', 'comic details');
  check((await text()).includes('two.cbz'), 'comic details name the file');
  await screenshot('library-comic');
  await evaluate('[...document.querySelectorAll(".comic-details a")].find(e => /Read/.test(e.textContent)).click()');
  await waitFor('document.querySelector(".reader-page") && document.querySelector(".reader-page").naturalWidth > 0',
                'first page in the reader', 20000);
  check((await text()).includes('Page 1 of 3'), 'reader counts the pages');
  await evaluate('[...document.querySelectorAll(".reader-toolbar button")].find(e => e.textContent === "Next").click()');
  await waitFor('document.body.innerText.includes("Page 2 of 3") && document.querySelector(".reader-page").alt === "Page 2"',
                'second page in the reader', 20000);
  check(await evaluate('document.querySelector(".reader-page").naturalWidth') === 300, 'page image shown at its size');
  await screenshot('library-reader');

  // The last page marks the comic read (the test reads the library after
  // this driver ends); opened directly, pages name their folder and comic.
  const lastReported = reportAnswered('currentPage:3');
  await evaluate('[...document.querySelectorAll(".reader-toolbar button")].find(e => e.textContent === "Next").click()');
  await waitFor('document.body.innerText.includes("Page 3 of 3") && document.querySelector(".reader-page").alt === "Page 3"',
                'last page in the reader', 20000);
  check(await lastReported, 'reader reported the last page');
  const readerPath = await evaluate('location.pathname');
  const crumbs = () => evaluate('document.querySelector("[data-browser-breadcrumbs]").textContent');
  const heading = () => evaluate('document.querySelector("[data-browser-title]").textContent');
  const folderPath = await evaluate(`fetch("/v3/library/${libraryId}/folder/1/content").then(r => r.json())
    .then(items => "/webui/library/${libraryId}/folder/" + items.find(i => i.folder_name === "Issue 2").id)`);
  await open(folderPath);
  await waitFor('document.body.innerText.includes("two")', 'folder opened directly');
  await waitFor('document.querySelector("[data-browser-title]").textContent === "Issue 2"', 'folder name as title');
  check((await crumbs()).includes('Issue 2'), 'folder opened directly names itself in the breadcrumb');
  check((await evaluate('document.title')).startsWith('Issue 2'), 'folder opened directly names itself in the page title');
  await open(readerPath.replace(/\/read$/, ''));
  await waitFor('document.querySelector(".comic-details")', 'comic opened directly');
  await waitFor('document.querySelector("[data-browser-breadcrumbs]").textContent.includes("Issue 2")',
                'comic breadcrumb with its folder');
  check((await crumbs()).includes('two'), 'comic breadcrumb names the comic');
  await open(readerPath);
  await waitFor('document.querySelector(".reader-page") && document.querySelector(".reader-page").naturalWidth > 0',
                'reader opened directly', 20000);
  check((await text()).includes('Page 3 of 3'), 'reader goes on at the page reached');
  await waitFor('document.querySelector("[data-browser-breadcrumbs]").textContent.includes("Issue 2")',
                'reader breadcrumb with its folder');
  const oneFolder = await evaluate(`fetch("/v3/library/${libraryId}/folder/1/content").then(r => r.json())
    .then(items => "/webui/library/${libraryId}/folder/" + items.find(i => i.folder_name === "Issue 10").id)`);
  await open(oneFolder);
  await waitFor('[...document.querySelectorAll(".item-title")].some(e => e.textContent === "one")',
                'folder of a comic without title');
  check((await text()).includes('1 page') && !(await text()).includes('1 pages'), 'one page is "1 page"');
  await evaluate('[...document.querySelectorAll(".item")].find(e => e.querySelector(".item-title").textContent === "one").click()');
  await waitFor('document.querySelector(".comic-details")', 'details of a comic without title');
  await evaluate('[...document.querySelectorAll(".comic-details a")].find(e => /Read/.test(e.textContent)).click()');
  await waitFor('document.querySelector(".reader-page") && document.querySelector(".reader-page").naturalWidth > 0',
                'reader of a comic without title', 20000);
  check((await heading()) === 'one', 'reader without a title is named by its file: ' + (await heading()));

  // A comic without a readable page says so rather than opening for good.
  await open('/webui/library/' + libraryId + '/comic/' + unreadableComicId + '/read');
  await waitFor('document.body.innerText.includes("This comic has no readable pages")', 'no readable pages message');
  check(!(await text()).includes('Opening…'), 'the reader is not left opening');
  await screenshot('library-reader-unreadable');
  await open('/webui/library/' + libraryId);
  await waitFor('document.querySelector(".browser-tab")', 'library sections');
  await evaluate('[...document.querySelectorAll(".browser-tab")].find(e => e.textContent === "Reading lists").click()');
  await waitFor('document.body.innerText.includes("Weekly pulls")', 'reading lists');
  await viewport(390, 844, true);
  await open('/webui/library/' + libraryId);
  await waitFor('document.querySelector(".item-grid")', 'library content on a phone');
  check(await evaluate('document.documentElement.scrollWidth <= window.innerWidth + 1'), 'library page fits a phone width');
  await screenshot('library-phone');

  // Settings: switch on, choose an interval, save.
  await viewport(1280, 860, false);
  await open('/webui/settings');
  check(await evaluate('document.getElementById("updateInterval").disabled'), 'interval disabled while periodic updates are off');
  check(await evaluate('document.querySelectorAll("#recentDays option").length') > 3, 'recent-days choices filled');
  await screenshot('settings-desktop');
  await click('#updateAtStartup');
  await click('#updatePeriodically');
  check(!(await evaluate('document.getElementById("updateInterval").disabled')), 'interval enabled with periodic updates');
  await evaluate('document.getElementById("updateInterval").value = "4"');
  const saved = waitForLoad();
  await click('.settings-form button[type="submit"]');
  await saved;
  body = await text();
  check(await evaluate('location.pathname + location.search') === '/webui/settings?saved=1', 'lands on the saved page');
  check(body.includes('Settings saved.'), 'shows Settings saved.');
  check(await evaluate('document.getElementById("updateAtStartup").checked'), 'update at startup stays on');
  check(await evaluate('document.getElementById("updateInterval").value') === '4', 'interval is the chosen one');
  await screenshot('settings-saved');
  await viewport(390, 844, true);
  await open('/webui/settings');
  check(await evaluate('document.documentElement.scrollWidth <= window.innerWidth + 1'), 'settings page fits a phone width');
  await screenshot('settings-phone');

  check(consoleErrors.length === 0, 'no script errors' + (consoleErrors.length ? ': ' + consoleErrors.join(' | ') : ''));
} catch (error) {
  check(false, 'driver: ' + error.message);
}
clearTimeout(deadline);
finish(failed ? 1 : 0);
