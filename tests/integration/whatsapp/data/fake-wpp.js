// A minimal window.WPP with the calls and events of wa-js that the desk's adapter uses, kept
// in the page the way WhatsApp keeps its chats. The test drives it through the test server:
// /boot gives the state a freshly loaded page starts in, /commands (polled) changes it and
// emits the events wa-js would, and every call the desk makes is posted to /report.
(() => {
  'use strict';
  // What the desk put into the page before this script ran (wa-js, its config, the agent).
  const injected = {
    waJsVersion: window.WPP && typeof window.WPP.version === 'string' ? window.WPP.version : null,
    waJsConfig: window.WPPConfig || null,
    userAgent: navigator.userAgent,
    adapter: typeof window.__ovreta === 'object',
  };
  const listeners = {};
  const state = {authenticated: false, mode: 'QR', online: true, chats: [], lids: {}, refuse: []};

  const report = (o) => fetch('/report', {method: 'POST', body: JSON.stringify(o)}).catch(() => {});
  const emit = (event, arg) => (listeners[event] || []).forEach((f) => f(arg));
  const findChat = (id) => state.chats.find((c) => c.id === id);
  const fail = (code) => {
    const e = new Error(code);
    e.code = code;
    return e;
  };

  const WPP = {
    isReady: false,
    on(event, f) {
      (listeners[event] = listeners[event] || []).push(f);
    },
    conn: {
      isAuthenticated: () => state.authenticated,
      getStreamData: () => ({mode: state.mode, info: 'NORMAL'}),
      isOnline: () => state.online,
      // As in WhatsApp: the main screen counts as ready even while it shows the QR code.
      isMainReady: () => true,
      refreshQR: async () => {
        report({call: 'refreshQR'});
      },
    },
    chat: {
      list: async (options) => {
        const only = options && options.onlyWithUnreadMessage;
        return state.chats
          .filter((c) => !only || c.unread > 0)
          .map((c) => ({id: {_serialized: c.id}, isGroup: !!c.isGroup, unreadCount: c.unread}));
      },
      getMessages: async (id, options) => {
        const chat = findChat(id);
        if (!chat) throw fail('chat_not_found');
        let messages = chat.messages;
        if (options && options.onlyUnread) messages = chat.unread > 0 ? messages.slice(-chat.unread) : [];
        return messages.map((m, i) => ({
          id: {fromMe: !!m.fromMe, remote: id, id: 'M' + i, _serialized: (m.fromMe ? 'true_' : 'false_') + id + '_M' + i},
          type: m.type || 'chat',
          body: m.body,
          caption: m.caption,
          t: m.t,
        }));
      },
      markIsRead: async (id) => {
        const chat = findChat(id);
        if (!chat) throw fail('chat_not_found');
        chat.unread = 0;
        report({call: 'markIsRead', id});
        return {wid: id, unreadCount: 0};
      },
      sendTextMessage: async (id, text, options) => {
        if (state.refuse.includes(id)) throw fail('not_a_whatsapp_number');
        report({call: 'sendTextMessage', id, text, options});
        return {id: 'true_' + id + '_X', ack: 0, sendMsgResult: null};
      },
    },
    contact: {
      getPnLidEntry: async (id) => {
        const phone = state.lids[id];
        return phone ? {lid: {_serialized: id}, phoneNumber: {_serialized: phone}} : {lid: {_serialized: id}};
      },
    },
  };
  window.WPP = WPP;

  const addMessage = (c) => {
    let chat = findChat(c.chatId);
    if (!chat) {
      chat = {id: c.chatId, isGroup: !!c.isGroup, unread: 0, messages: []};
      state.chats.unshift(chat);
    }
    chat.messages.push({body: c.body, t: c.t, fromMe: !!c.fromMe, type: c.type, caption: c.caption});
    if (!c.fromMe) chat.unread += 1;
    emit('chat.new_message', {id: {fromMe: !!c.fromMe}, body: c.body});
  };

  const setState = (c) => {
    const before = {...state};
    if (typeof c.authenticated === 'boolean') state.authenticated = c.authenticated;
    if (typeof c.mode === 'string') state.mode = c.mode;
    if (typeof c.online === 'boolean') state.online = c.online;
    if (state.authenticated && !before.authenticated) emit('conn.authenticated');
    if (state.mode !== before.mode) emit('conn.stream_mode_changed', state.mode);
    if (state.online !== before.online) emit('conn.online', state.online);
  };

  const run = (c) => {
    switch (c.op) {
      case 'setState': setState(c); break;
      case 'logout':
        state.authenticated = false;
        state.mode = 'QR';
        emit('conn.logout');
        break;
      case 'qrIdle': emit('conn.qrcode_idle'); break;
      case 'addMessage': addMessage(c); break;
      case 'reload': location.reload(); break;
      case 'setTitle':
        document.title = c.title;
        setTimeout(() => report({call: 'title', title: document.title}), 50);
        break;
      case 'addFrame': {
        const frame = document.createElement('iframe');
        frame.src = '/frame.html';
        document.body.appendChild(frame);
        break;
      }
      case 'forge':
        // Page code posting to the desk's bridge on its own.
        for (const payload of c.payloads) window.__ovretaBridge(payload);
        report({call: 'forged'});
        break;
      case 'badChat':
        // A chat WhatsApp would never produce; the desk must skip it and keep the others.
        state.chats.unshift({id: c.chatId, isGroup: false, unread: 1, messages: [{body: 'x', t: 'yesterday'}]});
        break;
    }
  };

  const poll = async () => {
    try {
      const commands = await (await fetch('/commands')).json();
      for (const c of commands) run(c);
    } catch (e) {}
    setTimeout(poll, 40);
  };

  fetch('/boot')
    .then((r) => r.json())
    .then((boot) => {
      Object.assign(state, boot);
      state.chats = (boot.chats || []).map((c) => ({...c, messages: [...c.messages]}));
      WPP.isReady = true;
      report({call: 'booted', injected});
      poll();
    });
})();
