/* Tessary Library Server web interface: theme, menus, connect dialog,
   library updates and lock notices on the home page, the settings page's
   switches and browser-local options, and the library browser. */
(function () {
  'use strict';

  var THEME_KEY = 'tessary.webui.theme';
  var RECENT_KEY = 'tessary.webui.recentDays';
  var RECENT_CHOICES = [1, 3, 7, 14, 30, 60, 90, 180, 365];
  var REQUEST_ID_KEY = 'tessary.webui.requestId';

  function storageGet(key) {
    try { return window.localStorage.getItem(key); } catch (e) { return null; }
  }
  function storageSet(key, value) {
    try { window.localStorage.setItem(key, value); } catch (e) { /* private mode */ }
  }

  // The server keeps the comics a client opened by its request id: one id
  // for the whole tab, so reloading a page does not open a comic once more.
  function tabRequestId() {
    var id = null;
    try { id = window.sessionStorage.getItem(REQUEST_ID_KEY); } catch (e) { id = null; }
    if (id) return id;
    id = 'webui-' + Math.random().toString(36).slice(2) + Date.now().toString(36);
    try { window.sessionStorage.setItem(REQUEST_ID_KEY, id); } catch (e) { /* kept for this page only */ }
    return id;
  }

  // Theme first, before the body is drawn, so the page does not flash.
  var root = document.documentElement;
  var systemDark = window.matchMedia ? window.matchMedia('(prefers-color-scheme: dark)') : null;
  function currentTheme() {
    var stored = storageGet(THEME_KEY);
    if (stored === 'light' || stored === 'dark') return stored;
    return systemDark && systemDark.matches ? 'dark' : 'light';
  }
  function applyTheme() {
    var theme = currentTheme();
    root.setAttribute('data-theme', theme);
    var toggles = document.querySelectorAll('[data-theme-toggle]');
    for (var i = 0; i < toggles.length; i++)
      toggles[i].setAttribute('aria-label', theme === 'dark' ? 'Use light theme' : 'Use dark theme');
  }
  applyTheme();
  if (systemDark && systemDark.addEventListener) systemDark.addEventListener('change', applyTheme);

  // Small helpers.
  function el(tag, className, text) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined && text !== null) node.textContent = String(text);
    return node;
  }
  function svgIcon(paths) {
    var ns = 'http://www.w3.org/2000/svg';
    var svg = document.createElementNS(ns, 'svg');
    svg.setAttribute('class', 'icon');
    svg.setAttribute('viewBox', '0 0 24 24');
    svg.setAttribute('aria-hidden', 'true');
    paths.forEach(function (d) {
      var path = document.createElementNS(ns, 'path');
      path.setAttribute('d', d);
      svg.appendChild(path);
    });
    return svg;
  }
  var ICONS = {
    folder: ['M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z'],
    list: ['M8 6h13M8 12h13M8 18h13M3 6h.01M3 12h.01M3 18h.01'],
    smart: ['M12 3l2.5 5 5.5.8-4 3.9.9 5.5L12 15.6 7.1 18.2l.9-5.5-4-3.9 5.5-.8z'],
    label: ['M20 12l-8 8-9-9V3h8z', 'M7.5 7.5h.01'],
    book: ['M4 4h11a3 3 0 0 1 3 3v13H7a3 3 0 0 1-3-3z', 'M4 17a3 3 0 0 1 3-3h11'],
    missing: ['M12 3 2 20h20z', 'M12 10v4M12 17v.5']
  };
  var LABEL_COLORS = ['#888', '#e53e3e', '#ed8936', '#ecc94b', '#48bb78', '#38b2ac', '#4299e1', '#805ad5',
    '#9f3fb5', '#ed64a6', '#f7fafc', '#cbd5e0', '#2d3748'];

  function fetchJson(url, options) {
    return fetch(url, options || { credentials: 'same-origin' }).then(function (response) {
      return response.text().then(function (text) {
        var body = null;
        try { body = text ? JSON.parse(text) : null; } catch (e) { body = null; }
        return { status: response.status, ok: response.ok, body: body, text: text };
      });
    });
  }
  function postJson(url, object) {
    return fetchJson(url, {
      method: 'POST',
      credentials: 'same-origin',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(object || {})
    });
  }

  var toastTimer = null;
  function toast(message, isError) {
    var node = document.querySelector('.toast');
    if (!node) {
      node = el('div', 'toast');
      node.setAttribute('role', 'status');
      document.body.appendChild(node);
    }
    node.textContent = message;
    node.classList.toggle('is-error', !!isError);
    node.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(function () { node.hidden = true; }, 4000);
  }

  // Menus: one open at a time, closed by a click elsewhere or Escape.
  function closeMenus(except) {
    var open = document.querySelectorAll('[data-menu] [data-menu-popover]:not([hidden])');
    for (var i = 0; i < open.length; i++) {
      var menu = open[i].closest('[data-menu]');
      if (menu === except) continue;
      open[i].hidden = true;
      var toggle = menu.querySelector('[data-menu-toggle]');
      if (toggle) toggle.setAttribute('aria-expanded', 'false');
    }
  }
  function setUpMenus() {
    document.addEventListener('click', function (event) {
      var toggle = event.target.closest('[data-menu-toggle]');
      if (toggle) {
        var menu = toggle.closest('[data-menu]');
        var popover = menu.querySelector('[data-menu-popover]');
        closeMenus(menu);
        popover.hidden = !popover.hidden;
        toggle.setAttribute('aria-expanded', popover.hidden ? 'false' : 'true');
        if (!popover.hidden) {
          var first = popover.querySelector('[role="menuitem"], button');
          if (first && popover.getAttribute('role') === 'menu') first.focus();
        }
        return;
      }
      if (!event.target.closest('[data-menu-popover]')) closeMenus(null);
    });
    document.addEventListener('keydown', function (event) {
      if (event.key === 'Escape') closeMenus(null);
    });
  }

  // Connect dialog.
  function setUpConnectDialog() {
    var openButton = document.querySelector('[data-connect-open]');
    var template = document.getElementById('connect-dialog-template');
    if (!openButton || !template) return;
    var backdrop = null;

    function show(address) {
      var items = backdrop.querySelectorAll('[data-connect-qr]');
      for (var i = 0; i < items.length; i++)
        items[i].hidden = items[i].getAttribute('data-connect-qr') !== address;
      backdrop.querySelector('[data-connect-address]').textContent = address;
    }
    function close() {
      if (!backdrop) return;
      backdrop.remove();
      backdrop = null;
      document.removeEventListener('keydown', onKey);
      openButton.focus();
    }
    function onKey(event) {
      if (event.key === 'Escape') close();
    }
    openButton.addEventListener('click', function () {
      if (backdrop) return;
      backdrop = template.content.firstElementChild.cloneNode(true);
      document.body.appendChild(backdrop);
      var select = backdrop.querySelector('[data-connect-select]');
      var picker = backdrop.querySelector('[data-connect-picker]');
      if (select.options.length > 1) picker.hidden = false;
      if (select.options.length > 0) show(select.options[0].value);
      select.addEventListener('change', function () { show(select.value); });
      backdrop.querySelector('[data-connect-close]').addEventListener('click', close);
      backdrop.addEventListener('click', function (event) {
        if (event.target === backdrop) close();
      });
      document.addEventListener('keydown', onKey);
      backdrop.querySelector('[data-connect-close]').focus();
    });
  }

  // Home: updates and lock notices.
  function setUpLibraries() {
    var section = document.querySelector('[data-update-libraries]');
    if (!section) return;
    var allButton = section.querySelector('[data-update-all]');
    var polling = null;

    function setBusy(busy) {
      allButton.classList.toggle('is-busy', busy);
      allButton.disabled = busy;
      var cards = section.querySelectorAll('[data-library-card]');
      for (var i = 0; i < cards.length; i++) cards[i].classList.toggle('is-busy', busy);
    }
    function poll() {
      if (polling) return;
      polling = setInterval(function () {
        fetchJson('/v2/libraries/update/status').then(function (reply) {
          var running = reply.ok && reply.body && reply.body.running === true;
          if (!running) {
            clearInterval(polling);
            polling = null;
            setBusy(false);
            refreshLockNotices();
          }
        });
      }, 2000);
    }
    function describe(reply) {
      var body = reply.body || {};
      if (reply.status === 202) return 'Update started.';
      if (body.status === 'already_running') return 'An update is already running.';
      if (body.status === 'update_not_allowed') return 'Updates are not allowed right now.';
      if (body.error === 'library_not_found') return 'This library is no longer on the server.';
      if (body.error === 'updates_unavailable') return 'Library updates are not available on this server.';
      return 'The server did not accept the request (' + reply.status + ').';
    }
    function request(url) {
      closeMenus(null);
      postJson(url).then(function (reply) {
        var started = reply.status === 202;
        var running = reply.body && reply.body.running === true;
        toast(describe(reply), !(started || running));
        if (started || running) {
          setBusy(true);
          poll();
        }
      }, function () { toast('The server could not be reached.', true); });
    }

    allButton.addEventListener('click', function () { request('/v2/libraries/update'); });
    section.addEventListener('click', function (event) {
      var update = event.target.closest('[data-update-library]');
      if (update) request('/v2/library/' + encodeURIComponent(update.getAttribute('data-update-library')) + '/update');
      var rescan = event.target.closest('[data-rescan-xml-library]');
      if (rescan)
        request('/v2/library/' + encodeURIComponent(rescan.getAttribute('data-rescan-xml-library')) + '/rescan-xml');
    });

    function fillNotice(card, problem) {
      var notice = card.querySelector('[data-lock-notice]');
      if (!notice) return;
      if (!problem) {
        notice.hidden = true;
        return;
      }
      var stale = problem.state === 'stale';
      notice.hidden = false;
      notice.querySelector('[data-lock-notice-title]').textContent =
          stale ? 'A maintenance lock was left behind' : 'This library is busy';
      notice.querySelector('[data-lock-notice-text]').textContent = stale
          ? 'A maintenance run ended without releasing the library. Updates stay blocked until the lock is recovered.'
          : 'Another Tessary app is maintaining this library' + (problem.operation ? ' (' + problem.operation + ')' : '') +
            '. Updates wait until it has finished.';
      notice.querySelector('[data-lock-notice-warning]').hidden = !stale;
      notice.querySelector('[data-lock-notice-owner]').textContent = problem.owner ? 'Held by ' + problem.owner : '';
      var error = notice.querySelector('[data-lock-notice-error]');
      error.hidden = true;
      var action = notice.querySelector('[data-lock-notice-action]');
      action.textContent = stale ? 'Recover library' : 'Check again';
      action.disabled = false;
      action.onclick = function () {
        if (!stale) {
          refreshLockNotices();
          return;
        }
        action.disabled = true;
        postJson('/v3/library/' + encodeURIComponent(problem.library_id) + '/maintenance/recover',
                 { recovery_token: String(problem.recovery_token || '') }).then(function (reply) {
          action.disabled = false;
          if (reply.status === 200) {
            closeMenus(null);
            toast('The library was recovered.');
            refreshLockNotices();
            return;
          }
          var body = reply.body || {};
          var text = 'Recovery failed.';
          if (body.status === 'not_recoverable') text = 'The lock changed or is in use again. Check the notice once more.';
          else if (body.status === 'already_running') text = 'An update is running. Try again when it has finished.';
          else if (body.status === 'recovery_failed') text = 'Recovery failed: ' + (body.error || 'unknown error');
          else if (body.error === 'updates_unavailable') text = 'Maintenance is not available on this server.';
          error.textContent = text;
          error.hidden = false;
          if (body.status === 'not_recoverable') refreshLockNotices(true);
        }, function () {
          action.disabled = false;
          error.textContent = 'The server could not be reached.';
          error.hidden = false;
        });
      };
    }
    function refreshLockNotices(keepOpen) {
      fetchJson('/v3/libraries/maintenance').then(function (reply) {
        if (!reply.ok || !reply.body) return;
        var problems = {};
        (reply.body.problems || []).forEach(function (problem) { problems[String(problem.library_id)] = problem; });
        var cards = section.querySelectorAll('[data-library-card]');
        for (var i = 0; i < cards.length; i++) {
          var problem = problems[cards[i].getAttribute('data-library-id')];
          var popover = cards[i].querySelector('[data-lock-notice] [data-menu-popover]');
          var wasOpen = popover && !popover.hidden;
          if (!keepOpen || !problem) fillNotice(cards[i], problem);
          else if (wasOpen) fillNotice(cards[i], problem);
        }
        if (reply.body.running === true) {
          setBusy(true);
          poll();
        }
      }, function () { /* the notices stay as they are */ });
    }
    refreshLockNotices();
  }

  // Settings page.
  function setUpSettings() {
    var switches = document.querySelectorAll('input[data-controls]');
    Array.prototype.forEach.call(switches, function (input) {
      var target = document.getElementById(input.getAttribute('data-controls'));
      if (!target) return;
      var sync = function () { target.disabled = !input.checked; };
      input.addEventListener('change', sync);
      sync();
    });
    var recent = document.querySelector('[data-recent-days]');
    if (recent) {
      var chosen = recentDays();
      RECENT_CHOICES.forEach(function (days) {
        var option = el('option', null, days === 1 ? '1 day' : days + ' days');
        option.value = String(days);
        if (days === chosen) option.selected = true;
        recent.appendChild(option);
      });
      recent.addEventListener('change', function () {
        storageSet(RECENT_KEY, recent.value);
        toast('Recent now shows the comics of the last ' + recent.options[recent.selectedIndex].text + '.');
      });
    }
  }
  function recentDays() {
    var stored = parseInt(storageGet(RECENT_KEY), 10);
    return RECENT_CHOICES.indexOf(stored) >= 0 ? stored : 7;
  }

  // Library browser.
  function LibraryBrowser(body) {
    this.libraryId = body.getAttribute('data-browser-library-id');
    this.libraryName = body.getAttribute('data-browser-library-name');
    this.root = document.querySelector('[data-browser-root]');
    this.title = document.querySelector('[data-browser-title]');
    this.crumbs = document.querySelector('[data-browser-breadcrumbs]');
    this.back = document.querySelector('[data-browser-back]');
    this.searchForm = document.querySelector('[data-browser-search]');
    this.searchInput = document.querySelector('[data-browser-search-input]');
    this.searchClear = document.querySelector('[data-browser-search-clear]');
    this.requestId = tabRequestId();
    this.depth = 0;
    this.generation = 0;
    this.reader = null;
    var initial = {
      view: body.getAttribute('data-browser-initial-view') || 'folder',
      id: body.getAttribute('data-browser-initial-item-id') || '1',
      trail: []
    };
    var missing = /\/(folder|reading_list|tag)\/(\d+)\/missing\/(\d+)/.exec(location.pathname);
    if (initial.view === 'missing' && missing) {
      initial.parentView = missing[1];
      initial.missingId = missing[3];
    }
    history.replaceState(initial, '', location.pathname + location.search);
    this.setUp();
    this.render(initial);
  }

  LibraryBrowser.prototype.base = function () {
    return '/webui/library/' + encodeURIComponent(this.libraryId);
  };
  LibraryBrowser.prototype.api = function (path) {
    return '/v3/library/' + encodeURIComponent(this.libraryId) + path;
  };
  LibraryBrowser.prototype.coverUrl = function (relative) {
    return this.api('/cover/' + String(relative).replace(/^\/+/, ''));
  };
  LibraryBrowser.prototype.pathFor = function (state) {
    switch (state.view) {
    case 'folder': return state.id === '1' ? this.base() : this.base() + '/folder/' + state.id;
    case 'reader': return this.base() + '/comic/' + state.id + '/read';
    case 'missing': return this.base() + '/' + (state.parentView || 'folder') + '/' + state.id + '/missing/' + (state.missingId || 0);
    case 'reading_lists': case 'smart_lists': case 'tags': case 'favorites': case 'recent':
      return this.base() + '/' + state.view;
    case 'search': return this.base();
    default: return this.base() + '/' + state.view + '/' + state.id;
    }
  };

  LibraryBrowser.prototype.setUp = function () {
    var self = this;
    window.addEventListener('popstate', function (event) {
      if (!event.state) return;
      self.depth = Math.max(0, self.depth - 1);
      self.render(event.state);
    });
    this.back.addEventListener('click', function () { history.back(); });
    this.searchForm.hidden = false;
    this.searchForm.addEventListener('submit', function (event) {
      event.preventDefault();
      var query = self.searchInput.value.trim();
      if (!query) return;
      self.go({ view: 'search', id: '1', query: query, trail: [] });
    });
    this.searchInput.addEventListener('input', function () {
      self.searchClear.hidden = self.searchInput.value === '';
    });
    this.searchClear.addEventListener('click', function () {
      self.searchInput.value = '';
      self.searchClear.hidden = true;
      self.searchInput.focus();
      if (history.state && history.state.view === 'search') self.go({ view: 'folder', id: '1', trail: [] });
    });
    this.root.addEventListener('click', function (event) {
      var link = event.target.closest('a[data-state]');
      if (!link || event.ctrlKey || event.metaKey || event.shiftKey || event.button !== 0) return;
      event.preventDefault();
      self.go(JSON.parse(link.getAttribute('data-state')));
    });
  };

  LibraryBrowser.prototype.go = function (state) {
    history.pushState(state, '', this.pathFor(state));
    this.depth += 1;
    this.render(state);
    window.scrollTo(0, 0);
  };

  LibraryBrowser.prototype.link = function (state, className) {
    var a = el('a', className);
    a.href = this.pathFor(state);
    a.setAttribute('data-state', JSON.stringify(state));
    return a;
  };

  // The crumbs of a folder and the folders above it, root-most first, read
  // from the server for a page opened directly (reload, bookmark).
  LibraryBrowser.prototype.folderTrail = function (folderId, done) {
    var self = this;
    var crumbs = [];
    var step = function (id) {
      if (id === '1' || crumbs.length >= 12) return done(crumbs);
      fetchJson('/v2/library/' + encodeURIComponent(self.libraryId) + '/folder/' + encodeURIComponent(id) + '/metadata')
        .then(function (reply) {
          var folder = reply.ok && reply.body;
          if (!folder || !folder.folder_name) return done(crumbs);
          crumbs.unshift({ name: folder.folder_name, state: { view: 'folder', id: String(id), name: folder.folder_name } });
          var parent = String(folder.parent_id || '1');
          step(parent === String(id) ? '1' : parent);
        }, function () { done(crumbs); });
    };
    step(String(folderId));
  };
  // The crumbs of a comic: its folders, then the comic.
  LibraryBrowser.prototype.comicTrail = function (comic, name, done) {
    this.folderTrail(String(comic.parent_id || '1'), function (folders) {
      done(folders.concat([{ name: name, state: { view: 'comic', id: String(comic.id), name: name } }]));
    });
  };

  LibraryBrowser.prototype.setHeading = function (title, trail) {
    var self = this;
    this.title.textContent = title;
    document.title = title + ' · TessaryLibrary';
    this.crumbs.textContent = '';
    var libraries = el('a', null, 'Libraries');
    libraries.href = '/webui#libraries';
    this.crumbs.appendChild(libraries);
    trail = trail || [];
    var parts = [{ name: this.libraryName, state: { view: 'folder', id: '1', trail: [] } }].concat(trail);
    parts.forEach(function (part, index) {
      self.crumbs.appendChild(el('span', 'breadcrumb-separator', '/')).setAttribute('aria-hidden', 'true');
      if (index === parts.length - 1) {
        self.crumbs.appendChild(el('span', null, part.name));
      } else {
        var a = self.link(Object.assign({}, part.state, { trail: trail.slice(0, index) }));
        a.textContent = part.name;
        self.crumbs.appendChild(a);
      }
    });
    this.back.hidden = this.depth === 0;
  };

  LibraryBrowser.prototype.tabs = function (active) {
    var self = this;
    var nav = el('nav', 'browser-tabs');
    nav.setAttribute('aria-label', 'Library sections');
    [['folder', 'Folders'], ['reading_lists', 'Reading lists'], ['smart_lists', 'Smart lists'], ['tags', 'Labels'],
     ['favorites', 'Favorites'], ['recent', 'Recent']].forEach(function (entry) {
      var a = self.link({ view: entry[0], id: '1', trail: [] }, 'browser-tab' + (entry[0] === active ? ' is-active' : ''));
      a.textContent = entry[1];
      if (entry[0] === active) a.setAttribute('aria-current', 'page');
      nav.appendChild(a);
    });
    return nav;
  };

  LibraryBrowser.prototype.message = function (text, isError) {
    var node = el('p', 'browser-message' + (isError ? ' is-error' : ''), text);
    if (isError) node.setAttribute('role', 'alert');
    return node;
  };

  LibraryBrowser.prototype.show = function (nodes) {
    this.root.textContent = '';
    var self = this;
    nodes.forEach(function (node) { if (node) self.root.appendChild(node); });
  };

  LibraryBrowser.prototype.render = function (state) {
    var self = this;
    var generation = ++this.generation;
    if (this.reader) {
      this.reader.stop();
      this.reader = null;
    }
    var section = { reading_list_folder: 'reading_lists', reading_list: 'reading_lists', smart_list_folder: 'smart_lists',
      smart_list: 'smart_lists', tag: 'tags', comic: 'folder', missing: 'folder' }[state.view] || state.view;
    var tabs = state.view === 'reader' || state.view === 'search' ? null : this.tabs(section);
    var loading = el('div', 'skeleton');
    loading.appendChild(el('div', 'skeleton-bar'));
    var grid = el('div', 'skeleton-grid');
    for (var i = 0; i < 4; i++) grid.appendChild(el('div', 'skeleton-card'));
    loading.appendChild(grid);
    this.show([tabs, loading]);

    var done = function (title, nodes, trail) {
      if (generation !== self.generation) return;
      self.setHeading(title, trail === undefined ? state.trail : trail);
      self.show([tabs].concat(nodes));
    };
    var fail = function (reply) {
      if (generation !== self.generation) return;
      self.setHeading(self.libraryName, state.trail);
      var text = reply && reply.status === 404 ? 'This item is not in the library any more.'
        : 'The library could not be read' + (reply && reply.status ? ' (' + reply.status + ').' : '. Check the connection to the server.');
      self.show([tabs, self.message(text, true)]);
    };
    var get = function (url, onOk) {
      fetchJson(url).then(function (reply) {
        if (reply.ok && reply.body !== null) onOk(reply.body);
        else fail(reply);
      }, function () { fail(null); });
    };
    // A trail is the heading's crumbs after the library, the current view
    // last; a crumb's state carries no trail of its own.
    var strip = function (s) {
      return { view: s.view, id: s.id, name: s.name, query: s.query, parentView: s.parentView, missingId: s.missingId };
    };
    var headingTrail = [];
    var trailWith = function (name) {
      headingTrail = (state.trail || []).concat([{ name: name, state: strip(state) }]).slice(-12);
      return headingTrail;
    };
    var sectionTrail = function (name) {
      headingTrail = [{ name: name, state: strip(state) }];
      return headingTrail;
    };
    var childState = function (view, id, name) {
      return { view: view, id: String(id), name: name, trail: headingTrail };
    };

    switch (state.view) {
    case 'folder':
      get(this.api('/folder/' + state.id + '/content'), function (items) {
        if (state.id === '1') {
          headingTrail = [];
          done(self.libraryName, self.itemSections(items, state, childState, 'This folder is empty.'), []);
          return;
        }
        var show = function () {
          var title = state.name || 'Folder';
          var trail = trailWith(title);
          done(title, self.itemSections(items, state, childState, 'This folder is empty.'), trail);
        };
        if (state.name) return show();
        // Opened directly: the names come from the server.
        self.folderTrail(state.id, function (crumbs) {
          if (generation !== self.generation) return;
          var own = crumbs.length ? crumbs[crumbs.length - 1] : null;
          if (own && own.state.id === String(state.id)) {
            state.name = own.name;
            state.trail = crumbs.slice(0, -1);
          }
          show();
        });
      });
      break;
    case 'missing':
      get(this.api('/' + (state.parentView === 'tag' ? 'tag' : state.parentView === 'reading_list' ? 'reading_list' : 'folder') +
                    '/' + state.id + '/content'), function (items) {
        var missing = items.filter(function (item) { return item.type === 'placeholder' || item.type === 'deleted_comic'; });
        var trail = trailWith('Missing comics');
        done('Missing comics', self.itemSections(missing, state, childState, 'Nothing is missing here.'), trail);
      });
      break;
    case 'reading_lists':
    case 'reading_list_folder':
    case 'smart_lists':
    case 'smart_list_folder':
      var smart = state.view.indexOf('smart') === 0;
      var top = state.view.slice(-1) === 's';
      var url = top ? this.api('/' + state.view) : this.api('/' + state.view + '/' + state.id + '/content');
      get(url, function (items) {
        var title = top ? (smart ? 'Smart lists' : 'Reading lists') : (state.name || 'List folder');
        var trail = top ? sectionTrail(title) : trailWith(title);
        done(title, [self.listRows(items, childState, smart ? 'No smart lists yet.' : 'No reading lists yet.')], trail);
      });
      break;
    case 'reading_list':
    case 'smart_list':
    case 'tag':
      get(this.api('/' + state.view + '/' + state.id + '/content'), function (items) {
        var title = state.name || { reading_list: 'Reading list', smart_list: 'Smart list', tag: 'Label' }[state.view];
        var trail = trailWith(title);
        done(title, self.itemSections(items, state, childState, 'This list is empty.'), trail);
      });
      break;
    case 'tags':
      get(this.api('/tags'), function (labels) {
        var trail = sectionTrail('Labels');
        done('Labels', [self.listRows(labels, childState, 'No labels yet.')], trail);
      });
      break;
    case 'favorites':
      get('/v2/library/' + encodeURIComponent(this.libraryId) + '/favs', function (items) {
        var trail = sectionTrail('Favorites');
        done('Favorites', self.itemSections(items, state, childState, 'No favorites yet. Mark comics as favorites in the app.'),
             trail);
      });
      break;
    case 'recent':
      var days = recentDays();
      get(this.api('/recent?days=' + days), function (items) {
        var trail = sectionTrail('Recent');
        done('Recent', self.itemSections(items, state, childState,
                                         'Nothing was added in the last ' + (days === 1 ? 'day' : days + ' days') + '.'),
             trail);
      });
      break;
    case 'search':
      this.searchInput.value = state.query || '';
      this.searchClear.hidden = !state.query;
      fetchJson('/v2/library/' + encodeURIComponent(this.libraryId) + '/search',
                { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ query: state.query || '' }) })
        .then(function (reply) {
          if (!reply.ok || !Array.isArray(reply.body)) return fail(reply);
          var trail = sectionTrail('Search: ' + state.query);
          done('Search', self.itemSections(reply.body, state, childState, 'Nothing matches “' + state.query + '”.'), trail);
        }, function () { fail(null); });
      break;
    case 'comic':
      get('/v2/library/' + encodeURIComponent(this.libraryId) + '/comic/' + state.id + '/fullinfo', function (comic) {
        var title = comicTitle(comic);
        if (state.name) {
          var trail = trailWith(title);
          done(title, [self.comicDetails(comic, state, trail)], trail);
          return;
        }
        // Opened directly: the trail is the comic's folders.
        self.comicTrail(comic, title, function (crumbs) {
          if (generation !== self.generation) return;
          headingTrail = crumbs;
          done(title, [self.comicDetails(comic, state, crumbs)], crumbs);
        });
      });
      break;
    case 'reader':
      this.reader = new Reader(this, state, generation);
      break;
    default:
      fail(null);
    }
  };

  function comicTitle(item) {
    if (item.title) return item.title;
    if (item.series) return item.series + (item.universal_number ? ' #' + item.universal_number : '');
    if (item.file_name) return item.file_name.replace(/\.[^.]+$/, '');
    return 'Untitled';
  }

  LibraryBrowser.prototype.cover = function (item) {
    var cover = el('div', 'item-cover');
    var source = null;
    if (item.type === 'folder' && item.first_comic_hash) source = item.first_comic_hash + '.jpg';
    else if ((item.type === 'comic' || item.type === 'deleted_comic') && item.hash) source = item.hash + '.jpg';
    else if (item.type === 'placeholder' && item.cover) source = item.cover;
    else if (item.type === 'reading_list' && item.first_comic_hash) source = item.first_comic_hash + '.jpg';
    if (source) {
      var img = el('img');
      img.loading = 'lazy';
      img.alt = '';
      img.src = this.coverUrl(source);
      img.addEventListener('error', function () {
        img.remove();
        cover.appendChild(svgIcon(item.type === 'folder' ? ICONS.folder : ICONS.book));
      });
      cover.appendChild(img);
    } else {
      cover.appendChild(svgIcon(item.type === 'folder' ? ICONS.folder : item.type === 'placeholder' ? ICONS.missing : ICONS.book));
    }
    if (item.type === 'comic' && item.read) cover.appendChild(el('span', 'item-flag', 'Read'));
    if (item.type === 'placeholder' || item.type === 'deleted_comic') cover.appendChild(el('span', 'item-flag is-missing', 'Missing'));
    if (item.type === 'comic' && !item.read && item.current_page > 1 && item.num_pages > 0) {
      var bar = el('div', 'item-progress');
      var fill = el('span');
      fill.style.width = Math.min(100, Math.round(100 * item.current_page / item.num_pages)) + '%';
      bar.appendChild(fill);
      cover.appendChild(bar);
    }
    return cover;
  };

  LibraryBrowser.prototype.itemSections = function (items, state, childState, emptyText) {
    var self = this;
    if (!Array.isArray(items) || items.length === 0) return [this.message(emptyText)];
    var folders = items.filter(function (item) { return item.type === 'folder'; });
    var comics = items.filter(function (item) { return item.type !== 'folder'; });
    var sections = [];
    var addGrid = function (title, list) {
      if (list.length === 0) return;
      var heading = el('div', 'browser-heading');
      heading.appendChild(el('h2', null, title));
      heading.appendChild(el('span', 'browser-count', list.length === 1 ? '1 item' : list.length + ' items'));
      var grid = el('div', 'item-grid');
      list.forEach(function (item) {
        var a;
        if (item.type === 'folder') {
          var folderState = childState('folder', item.id, item.folder_name);
          folderState.name = item.folder_name;
          a = self.link(folderState, 'item');
        } else if (item.type === 'comic') {
          var comicState = childState('comic', item.id, comicTitle(item));
          a = self.link(comicState, 'item');
        } else {
          a = el('div', 'item');
        }
        a.appendChild(self.cover(item));
        a.appendChild(el('span', 'item-title', item.type === 'folder' ? item.folder_name : comicTitle(item)));
        var meta = '';
        if (item.type === 'folder') meta = item.num_children === 1 ? '1 item' : (item.num_children || 0) + ' items';
        else if (item.type === 'comic' && item.num_pages) meta = item.num_pages === 1 ? '1 page' : item.num_pages + ' pages';
        else if (item.type === 'placeholder' || item.type === 'deleted_comic') meta = 'Not in the library';
        if (meta) a.appendChild(el('span', 'item-meta', meta));
        grid.appendChild(a);
      });
      var wrapper = el('section', 'section');
      wrapper.appendChild(heading);
      wrapper.appendChild(grid);
      sections.push(wrapper);
    };
    addGrid('Folders', folders);
    addGrid('Comics', comics);
    return sections;
  };

  LibraryBrowser.prototype.listRows = function (items, childState, emptyText) {
    var self = this;
    if (!Array.isArray(items) || items.length === 0) return this.message(emptyText);
    var rows = el('div', 'list-rows');
    items.forEach(function (item) {
      var name = item.reading_list_name || item.smart_list_name || item.label_name || item.folder_name || 'Untitled';
      var state = childState(item.type, item.id, name);
      state.name = name;
      var a = self.link(state, 'list-row');
      if (item.type === 'label') {
        var dot = el('span', 'label-dot');
        dot.style.background = LABEL_COLORS[item.color_id] || LABEL_COLORS[0];
        a.appendChild(dot);
      } else {
        a.appendChild(svgIcon(item.type.indexOf('folder') >= 0 ? ICONS.folder : item.type === 'smart_list' ? ICONS.smart : ICONS.list));
      }
      a.appendChild(el('span', null, name));
      rows.appendChild(a);
    });
    return rows;
  };

  LibraryBrowser.prototype.comicDetails = function (comic, state, trail) {
    var wrapper = el('section', 'comic-details');
    var cover = this.cover(Object.assign({ type: 'comic' }, comic));
    wrapper.appendChild(cover);
    var info = el('div', 'comic-info');
    var facts = [];
    if (comic.series) facts.push(['Series', comic.series + (comic.volume ? ' (' + comic.volume + ')' : '')]);
    if (comic.universal_number) facts.push(['Number', comic.universal_number]);
    if (comic.writer) facts.push(['Writer', comic.writer]);
    if (comic.penciller) facts.push(['Artist', comic.penciller]);
    if (comic.publisher) facts.push(['Publisher', comic.publisher]);
    if (comic.date) facts.push(['Date', comic.date]);
    if (comic.num_pages) facts.push(['Pages', comic.num_pages]);
    facts.push(['File', comic.file_name || comic.path || '']);
    var list = el('dl', 'comic-facts');
    facts.forEach(function (fact) {
      list.appendChild(el('dt', null, fact[0]));
      list.appendChild(el('dd', null, fact[1]));
    });
    info.appendChild(list);
    if (comic.synopsis) info.appendChild(el('p', 'comic-synopsis', comic.synopsis));
    var read = this.link({ view: 'reader', id: String(comic.id || state.id), name: state.name, trail: trail },
                         'button button-primary');
    read.textContent = comic.current_page > 1 && !comic.read ? 'Continue reading' : 'Read';
    info.appendChild(read);
    wrapper.appendChild(info);
    return wrapper;
  };

  // What the comic request's text says, by key ("title", "path", ...).
  function comicTextLines(text) {
    var lines = {};
    String(text || '').split(/\r\n/).forEach(function (line) {
      var colon = line.indexOf(':');
      if (colon > 0 && !(line.slice(0, colon) in lines)) lines[line.slice(0, colon)] = line.slice(colon + 1);
    });
    return lines;
  }

  // Pages come through the session of this tab's request id; a page not
  // extracted yet answers 412 and is asked for again. The page shown is
  // reported as a reading app reports it, so the library knows where the
  // reader is and marks the comic read at its last page.
  function Reader(browser, state, generation) {
    var self = this;
    this.browser = browser;
    this.comicId = state.id;
    this.page = 0;
    this.pages = 0;
    this.reported = 0;
    this.stopped = false;
    this.objectUrl = null;
    this.headers = { 'x-request-id': browser.requestId };
    var base = '/v2/library/' + encodeURIComponent(browser.libraryId) + '/comic/' + encodeURIComponent(state.id);
    this.base = base;

    var wrapper = el('section', 'reader');
    var toolbar = el('div', 'reader-toolbar');
    this.prev = el('button', 'button', 'Previous');
    this.prev.type = 'button';
    this.status = el('span', 'reader-status', 'Opening…');
    this.next = el('button', 'button button-primary', 'Next');
    this.next.type = 'button';
    toolbar.appendChild(this.prev);
    toolbar.appendChild(this.status);
    toolbar.appendChild(this.next);
    this.image = el('img', 'reader-page');
    this.image.alt = '';
    wrapper.appendChild(toolbar);
    wrapper.appendChild(this.image);
    this.prev.addEventListener('click', function () { self.show(self.page - 1); });
    this.next.addEventListener('click', function () { self.show(self.page + 1); });
    this.image.addEventListener('click', function (event) {
      var rect = self.image.getBoundingClientRect();
      self.show(event.clientX - rect.left < rect.width / 3 ? self.page - 1 : self.page + 1);
    });
    this.onKey = function (event) {
      if (event.target.closest && event.target.closest('input, select, textarea')) return;
      if (event.key === 'ArrowRight' || event.key === ' ') { event.preventDefault(); self.show(self.page + 1); }
      if (event.key === 'ArrowLeft') { event.preventDefault(); self.show(self.page - 1); }
    };
    document.addEventListener('keydown', this.onKey);

    fetch(base + '/remote', { headers: this.headers }).then(function (response) {
      return response.text().then(function (text) { return { ok: response.ok, text: text }; });
    }).then(function (reply) {
      if (self.stopped || generation !== browser.generation) return;
      var lines = comicTextLines(reply.text);
      var pages = /^\d+$/.exec(lines.numpages || '');
      if (!reply.ok || !pages) {
        browser.setHeading(browser.libraryName, state.trail);
        browser.show([browser.message('This comic could not be opened.', true)]);
        return;
      }
      var name = comicTitle({ title: lines.title, series: lines.series, universal_number: lines.number,
                              file_name: String(lines.path || '').split('/').pop() });
      self.pages = parseInt(pages[0], 10);
      if (self.pages === 0) {
        browser.setHeading(name, (state.trail || []).length ? state.trail
                                                            : [{ name: name, state: { view: 'comic', id: state.id, name: name } }]);
        browser.show([browser.message('This comic has no readable pages', true)]);
        return;
      }
      browser.show([wrapper]);
      var current = parseInt(lines.currentPage, 10);
      var start = current > 0 ? current - 1 : 0;
      self.show(start < self.pages ? start : 0);
      if ((state.trail || []).length) {
        browser.setHeading(name, state.trail);
        return;
      }
      // Opened directly: the crumbs are the comic's folders.
      browser.setHeading(name, [{ name: name, state: { view: 'comic', id: state.id, name: name } }]);
      fetchJson('/v2/library/' + encodeURIComponent(browser.libraryId) + '/comic/' + encodeURIComponent(state.id) +
                '/fullinfo').then(function (info) {
        if (self.stopped || generation !== browser.generation || !info.ok || !info.body) return;
        browser.comicTrail(info.body, name, function (crumbs) {
          if (!self.stopped && generation === browser.generation) browser.setHeading(name, crumbs);
        });
      });
    }, function () {
      browser.show([browser.message('The server could not be reached.', true)]);
    });
  }
  Reader.prototype.show = function (page) {
    var self = this;
    if (page < 0 || page >= this.pages || this.stopped) return;
    this.page = page;
    this.prev.disabled = page === 0;
    this.next.disabled = page === this.pages - 1;
    this.status.textContent = 'Page ' + (page + 1) + ' of ' + this.pages;
    var attempt = 0;
    var load = function () {
      fetch(self.base + '/page/' + page + '/remote', { headers: self.headers }).then(function (response) {
        if (self.stopped || self.page !== page) return;
        if (response.status === 412 && attempt++ < 60) {
          setTimeout(load, 300);
          return;
        }
        if (!response.ok) {
          self.status.textContent = 'Page ' + (page + 1) + ' could not be loaded';
          return;
        }
        return response.blob().then(function (blob) {
          if (self.stopped || self.page !== page) return;
          if (self.objectUrl) URL.revokeObjectURL(self.objectUrl);
          self.objectUrl = URL.createObjectURL(blob);
          self.image.src = self.objectUrl;
          self.image.alt = 'Page ' + (page + 1);
          self.report(page + 1);
        });
      });
    };
    load();
  };
  // Pages count from 1 here; reaching the last one marks the comic read.
  Reader.prototype.report = function (pageNumber) {
    if (pageNumber === this.reported) return;
    this.reported = pageNumber;
    // keepalive: a reader left right after a page turn would otherwise
    // cancel the report with the page, and the comic would not be marked read.
    fetch(this.base + '/update', {
      method: 'POST',
      keepalive: true,
      credentials: 'same-origin',
      headers: { 'Content-Type': 'text/plain; charset=utf-8' },
      body: 'currentPage:' + pageNumber
    }).catch(function () { /* the next page tries again */ });
  };
  Reader.prototype.stop = function () {
    this.stopped = true;
    document.removeEventListener('keydown', this.onKey);
    if (this.objectUrl) URL.revokeObjectURL(this.objectUrl);
  };

  document.addEventListener('DOMContentLoaded', function () {
    applyTheme();
    var toggles = document.querySelectorAll('[data-theme-toggle]');
    Array.prototype.forEach.call(toggles, function (toggle) {
      toggle.addEventListener('click', function () {
        storageSet(THEME_KEY, currentTheme() === 'dark' ? 'light' : 'dark');
        applyTheme();
      });
    });
    setUpMenus();
    setUpConnectDialog();
    setUpLibraries();
    setUpSettings();
    if (document.body.hasAttribute('data-browser-library-id')) new LibraryBrowser(document.body);
  });
})();
