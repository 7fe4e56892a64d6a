// Ovreta's side of the WhatsApp Web page. Runs on every new document, after wa-js and
// before WhatsApp's own scripts. It turns wa-js (window.WPP) into plain JSON for the desk:
// connection changes go out through the binding the desk installs, and the desk calls
// window.__ovreta.* for unread chats, read marks and sends. Nothing here takes orders from
// the page: the desk only ever reads data back and checks it.
(() => {
  'use strict';
  if (window.top !== window || window.__ovreta) return;

  const BINDING = '__ovretaBridge';
  const TITLE = 'Whatsapp Web';

  const post = (message) => {
    const fn = window[BINDING];
    if (typeof fn !== 'function') return;
    try {
      fn(JSON.stringify(message));
    } catch (e) {
      // A broken bridge must never break WhatsApp itself.
    }
  };

  const errorText = (e) => {
    if (!e) return 'unknown error';
    if (typeof e === 'string') return e;
    return String(e.code || e.message || e);
  };

  const serialized = (wid) => {
    if (!wid) return '';
    if (typeof wid === 'string') return wid;
    if (typeof wid._serialized === 'string') return wid._serialized;
    return typeof wid.toString === 'function' ? String(wid.toString()) : '';
  };

  // Phone chat ids the desk knows customers by, for chats WhatsApp keys by @lid.
  const lidToPhone = new Map();
  const phoneToLid = new Map();

  const phoneId = async (id) => {
    if (!id.endsWith('@lid')) return id;
    if (lidToPhone.has(id)) return lidToPhone.get(id);
    try {
      const entry = await WPP.contact.getPnLidEntry(id);
      const phone = serialized(entry && entry.phoneNumber);
      if (phone && phone.endsWith('@c.us')) {
        lidToPhone.set(id, phone);
        phoneToLid.set(phone, id);
        return phone;
      }
    } catch (e) {
      // No phone known for this contact: the chat goes out under its @lid id.
    }
    return id;
  };

  const chatTarget = (id) => phoneToLid.get(id) || id;

  let lastMode = '';

  const state = () => {
    let authenticated = false;
    let online = null;
    let mode = lastMode;
    try {
      authenticated = !!WPP.conn.isAuthenticated();
    } catch (e) {}
    try {
      online = !!WPP.conn.isOnline();
    } catch (e) {}
    if (!mode) {
      try {
        mode = String((WPP.conn.getStreamData() || {}).mode || '');
      } catch (e) {
        // Older WhatsApp builds without stream data: a ready main screen is as good as MAIN.
        try {
          if (WPP.conn.isMainReady()) mode = 'MAIN';
        } catch (e2) {}
      }
    }
    return {type: 'state', authenticated, mode, online};
  };

  const toMessage = (m) => {
    if (!m) return null;
    // Media bodies are thumbnails, not words: only text and captions reach the desk.
    const text = m.type === 'chat' || m.type === undefined ? m.body : m.caption;
    // A message without a real time stamp goes out as null; the desk then leaves its chat
    // unread and says why, instead of inventing a time.
    const t = Number(m.t);
    return {
      body: typeof text === 'string' ? text : '',
      t: Number.isFinite(t) ? t : null,
      fromMe: !!((m.id && m.id.fromMe) || m.fromMe),
    };
  };

  const ignoredChat = (id) => id.endsWith('@broadcast') || id.endsWith('@newsletter');

  let started = false;

  const api = {
    // Nothing until wa-js is usable: a page still loading has no state to tell.
    state: () => (started ? state() : null),
    async unread() {
      const chats = await WPP.chat.list({onlyWithUnreadMessage: true});
      const out = [];
      for (const chat of chats || []) {
        const rawId = serialized(chat && chat.id);
        if (!rawId || ignoredChat(rawId)) continue;
        let messages;
        try {
          messages = await WPP.chat.getMessages(rawId, {count: -1, onlyUnread: true});
        } catch (e) {
          continue;
        }
        const list = (messages || []).map(toMessage).filter(Boolean);
        if (!list.length) continue;
        out.push({
          id: await phoneId(rawId),
          isGroup: !!(chat.isGroup || rawId.endsWith('@g.us')),
          messages: list,
        });
      }
      return out;
    },
    async markRead(id) {
      try {
        await WPP.chat.markIsRead(chatTarget(String(id)));
        return {ok: true};
      } catch (e) {
        return {ok: false, error: errorText(e)};
      }
    },
    async send(id, text) {
      try {
        await WPP.chat.sendTextMessage(chatTarget(String(id)), String(text), {
          linkPreview: false,
          markIsRead: false,
          createChat: true,
        });
        return {ok: true};
      } catch (e) {
        return {ok: false, error: errorText(e)};
      }
    },
    async refreshQr() {
      try {
        await WPP.conn.refreshQR();
        return {ok: true};
      } catch (e) {
        return {ok: false, error: errorText(e)};
      }
    },
  };
  Object.defineProperty(window, '__ovreta', {value: Object.freeze(api)});

  // The window is the desk's "Whatsapp Web" window, whatever WhatsApp calls its page.
  const keepTitle = () => {
    if (document.title !== TITLE) document.title = TITLE;
  };
  const watchTitle = () => {
    keepTitle();
    new MutationObserver(keepTitle).observe(document.head || document.documentElement, {
      subtree: true,
      childList: true,
      characterData: true,
    });
  };
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', watchTitle, {once: true});
  } else {
    watchTitle();
  }

  // wa-js is usable only once WhatsApp's own modules have loaded; its events do not replay,
  // so listeners go in first and the current state is read right after.
  const start = () => {
    started = true;
    const report = () => post(state());
    WPP.on('conn.authenticated', report);
    WPP.on('conn.online', report);
    WPP.on('conn.stream_mode_changed', (mode) => {
      lastMode = String(mode || '');
      report();
    });
    WPP.on('conn.logout', () => {
      lastMode = '';
      post({type: 'logout'});
      report();
    });
    WPP.on('conn.qrcode_idle', () => post({type: 'qr_idle'}));
    WPP.on('chat.new_message', () => post({type: 'new_message'}));
    try {
      lastMode = String((WPP.conn.getStreamData() || {}).mode || '');
    } catch (e) {}
    post({type: 'hello'});
    report();
  };

  const waitForWpp = () => {
    if (window.WPP && window.WPP.isReady && window.WPP.conn && typeof window.WPP.on === 'function') {
      start();
      return;
    }
    setTimeout(waitForWpp, 100);
  };
  waitForWpp();
})();
