#!/usr/bin/env node
// The chat server for the client's tests and demo: live chat over socket.io protocol revision 1
// (the socket.io 0.9 line) and the REST addresses of chat history, stickers and registration,
// all on one loopback port.
//
// Options:
//   --port N                 port to listen on; 0 (the default) takes a free one
//   --port-file FILE         write the port taken to FILE once listening
//   --host ADDRESS           default 127.0.0.1
//   --key KEY                the site's key on this server (default "demo-chat-key")
//   --secret SECRET          the secret registration asks for (default "demo-chat-secret")
//   --also-listen PORT       accept the same traffic on a second port too (the client's socket
//                            port, 8000 unless configured); --demo tries 8000 and goes on without it
//   --demo-data              load the demo history and stickers
//   --replies                members who are not connected answer now and then, in a few words
//   --site-port-file FILE    the demo site's port file: the demo account's conversations are its
//                            mail threads there, read from it and each line filed in it
//   --demo                   --demo-data and --replies
//   --control                read commands from stdin and write one JSON record per line to stdout
//   --heartbeat-interval S   seconds between the server's heartbeats (default 25)
//   --heartbeat-timeout S    seconds announced in the handshake and waited for an answer (default 60)
//   --close-timeout S        default 60
//   --polling-duration S     longest a polling request is held open (default 20)
//   --transports LIST        e.g. "websocket" or "xhr-polling" (default: all of the 0.9 line)
'use strict';

const http = require('http');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const readline = require('readline');
const zlib = require('zlib');
const socketio = require('socket.io');

// ---- options ----------------------------------------------------------------------------------

function parseOptions(argv) {
  const options = {
    port: 0, portFile: '', host: '127.0.0.1', key: 'demo-chat-key', secret: 'demo-chat-secret',
    alsoListen: null,
    demoData: false, replies: false, sitePortFile: '', control: false,
    heartbeatInterval: 25, heartbeatTimeout: 60, closeTimeout: 60, pollingDuration: 20, transports: null,
  };
  const valueOf = (i) => {
    if (i + 1 >= argv.length) fail('missing value after ' + argv[i]);
    return argv[i + 1];
  };
  const number = (text, name) => {
    const n = Number(text);
    if (!Number.isFinite(n) || n < 0) fail('bad number for ' + name + ': ' + text);
    return n;
  };
  for (let i = 0; i < argv.length; ++i) {
    const arg = argv[i];
    switch (arg) {
      case '--port': options.port = number(valueOf(i), arg); ++i; break;
      case '--port-file': options.portFile = valueOf(i); ++i; break;
      case '--host': options.host = valueOf(i); ++i; break;
      case '--key': options.key = valueOf(i); ++i; break;
      case '--secret': options.secret = valueOf(i); ++i; break;
      case '--also-listen': options.alsoListen = number(valueOf(i), arg); ++i; break;
      case '--demo-data': options.demoData = true; break;
      case '--replies': options.replies = true; break;
      case '--site-port-file': options.sitePortFile = valueOf(i); ++i; break;
      case '--demo':
        options.demoData = true;
        options.replies = true;
        if (options.alsoListen === null) options.alsoListen = 8000;
        break;
      case '--control': options.control = true; break;
      case '--heartbeat-interval': options.heartbeatInterval = number(valueOf(i), arg); ++i; break;
      case '--heartbeat-timeout': options.heartbeatTimeout = number(valueOf(i), arg); ++i; break;
      case '--close-timeout': options.closeTimeout = number(valueOf(i), arg); ++i; break;
      case '--polling-duration': options.pollingDuration = number(valueOf(i), arg); ++i; break;
      case '--transports': options.transports = valueOf(i).split(',').filter(Boolean); ++i; break;
      case '--help':
        // The comment block at the top of this file is the help text.
        process.stdout.write(fs.readFileSync(__filename, 'utf8').split('\n').slice(1)
          .filter((l, i, all) => all.slice(0, i + 1).every((m) => m.startsWith('//')))
          .map((l) => l.slice(3)).join('\n') + '\n');
        process.exit(0);
        break;
      default: fail('unknown option ' + arg);
    }
  }
  return options;
}

function fail(message) {
  process.stderr.write('chat-server: ' + message + '\n');
  process.exit(2);
}

const options = parseOptions(process.argv.slice(2));

// ---- records (what tests read) ------------------------------------------------------------------

function record(kind, fields) {
  if (!options.control) return;
  process.stdout.write(JSON.stringify(Object.assign({ record: kind }, fields)) + '\n');
}

// ---- member keys ----------------------------------------------------------------------------------

// A member's chat key is derived from the member id, so keys survive a restart of the demo and
// need no table: "<userId>-<hmac>".
const keySeed = crypto.createHash('sha256').update('quorvia-chat:' + options.key + ':' + options.secret).digest();

function memberKey(userId) {
  const mac = crypto.createHmac('sha256', keySeed).update(String(userId)).digest('hex').slice(0, 24);
  return userId + '-' + mac;
}

function memberOfKey(key) {
  if (typeof key !== 'string') return null;
  const dash = key.indexOf('-');
  if (dash <= 0) return null;
  const id = key.slice(0, dash);
  if (!/^[0-9]+$/.test(id)) return null;
  const expected = Buffer.from(memberKey(id));
  const given = Buffer.from(key);
  if (expected.length !== given.length || !crypto.timingSafeEqual(expected, given)) return null;
  return Number(id);
}

// ---- state ----------------------------------------------------------------------------------------

const state = {
  logs: [],                 // {id, from, to, text, sticker?}
  nextLogId: 3500,
  stickerGroups: [],        // {id, name}
  stickers: {},             // group id -> [{id, type, name}]
  blocked: new Set(),       // "<blocker>><blocked>"
  refuseHandshakes: false,
  refuseWebSockets: false,  // handshakes still offer websocket, but upgrades fail
  dropNext: { count: 0, how: 'packet' },
  scripted: { history: [], stickerGroups: [], stickers: [], register: [] },
  siteUrl: null,            // where the site wants to hear which conversations were read
  historyDelayMs: 0,        // history pages answered after a random time up to this
  holdHistory: false,       // history pages wait for releaseHistory
  heldHistory: [],
};

// The demo account: its conversations are its mail threads on the demo site.
const demoAccount = 1;

// The demo's conversations are the demo site's mail threads of the demo account, so the inbox's
// last line is the last line of the conversation it opens. With --site-port-file they are read
// from the site itself (below); these stand in when the server runs alone. Tests get one short
// exchange repeated for a few pairs.
const demoConversations = [
  [2, [[2, 'Are we still on for Saturday?'], [1, "Yes! Ten o'clock at the station."],
    [2, 'Perfect, see you & bring the map <3']]],
  [3, [[1, 'Thanks for the photos from the trip.'], [3, "You're welcome! More to come."]]],
  [4, [[4, 'Happy birthday, Dana!']]],
  [7, [[7, 'Buy cheap followers now!!!']]],
  [5, [[5, 'Can you send me the recipe?'], [1, 'Sure, here it is: flour, eggs, love.']]],
];

function loadDemoData() {
  if (options.replies) {
    for (const [other, lines] of demoConversations) {
      for (const [from, text] of lines)
        state.logs.push({ id: state.nextLogId++, from, to: from === demoAccount ? other : demoAccount, text });
    }
  } else {
    const pairs = [[1, 2], [1, 3], [2, 3]];
    const lines = [
      'Hi! Are you coming to the meetup tonight?',
      'Yes, I will be there around seven.',
      'Great, see you there.',
      'Could you bring the projector?',
      'Sure, no problem.',
      'Thanks a lot!',
      'How was the trip?',
      'Wonderful, I will post the photos soon.',
    ];
    for (const [a, b] of pairs) {
      lines.forEach((text, i) => {
        const [from, to] = i % 2 === 0 ? [a, b] : [b, a];
        state.logs.push({ id: state.nextLogId++, from, to, text });
      });
    }
  }
  state.stickerGroups = [{ id: 1, name: 'Faces' }, { id: 2, name: 'Animals' }];
  state.stickers = {
    1: [1, 2, 3, 4, 5, 6].map((n) => ({ id: n, type: 'png', name: 'face-' + n })),
    2: [7, 8, 9, 10].map((n) => ({ id: String(n), type: 'png', name: 'animal-' + n })),
  };
}

if (options.demoData) loadDemoData();
// With the demo site, lines said in this run take ids from here up, and the site's lines the ids
// below, so older pages stay older.
const siteLogIdFloor = 1000000;
if (options.sitePortFile) state.nextLogId = siteLogIdFloor;

function findSticker(id) {
  for (const group of Object.keys(state.stickers)) {
    const found = state.stickers[group].find((s) => String(s.id) === String(id));
    if (found) return found;
  }
  return null;
}

// ---- pictures ----------------------------------------------------------------------------------------

const crcTable = (() => {
  const table = new Int32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c;
  }
  return table;
})();

function crc32(buffer) {
  let c = -1;
  for (const byte of buffer) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}

function pngChunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// A round face of a colour taken from the name, on a transparent square.
function picture(name, size) {
  const hash = crypto.createHash('md5').update(name).digest();
  const [r, g, b] = [64 + (hash[0] % 160), 64 + (hash[1] % 160), 64 + (hash[2] % 160)];
  const rows = [];
  const centre = (size - 1) / 2;
  const radius = size * 0.45;
  for (let y = 0; y < size; ++y) {
    const row = Buffer.alloc(1 + size * 4);
    for (let x = 0; x < size; ++x) {
      const dx = x - centre, dy = y - centre;
      const inside = dx * dx + dy * dy <= radius * radius;
      const eye = Math.abs(dy + size * 0.12) < size * 0.06 && Math.abs(Math.abs(dx) - size * 0.15) < size * 0.06;
      const mouthR = Math.sqrt(dx * dx + (dy + size * 0.02) * (dy + size * 0.02));
      const mouth = dy > size * 0.05 && Math.abs(mouthR - size * 0.22) < size * 0.03;
      const dark = eye || mouth;
      const o = 1 + x * 4;
      if (inside) {
        row[o] = dark ? 30 : r; row[o + 1] = dark ? 30 : g; row[o + 2] = dark ? 30 : b; row[o + 3] = 255;
      }
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; header[9] = 6; // 8-bit RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header),
    pngChunk('IDAT', zlib.deflateSync(Buffer.concat(rows))),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
}

// ---- REST ---------------------------------------------------------------------------------------------

function send(res, status, body, contentType) {
  const data = Buffer.isBuffer(body) ? body : Buffer.from(typeof body === 'string' ? body : JSON.stringify(body));
  res.writeHead(status, { 'Content-Type': contentType || 'application/json', 'Content-Length': data.length });
  res.end(data);
}

function scriptedAnswer(kind, res) {
  const next = state.scripted[kind].shift();
  if (!next) return false;
  if (next.drop) {
    res.socket.destroy();
    return true;
  }
  const answer = () => send(res, next.status || 200, next.body === undefined ? '' : next.body, next.contentType);
  if (next.delayMs) setTimeout(answer, next.delayMs);
  else answer();
  return true;
}

function pictureUrl(req, name) {
  return 'http://' + (req.headers.host || options.host) + '/pictures/' + encodeURIComponent(name) + '.png';
}

function historyPage(from, to, size, page, mid) {
  const between = state.logs.filter((l) => (String(l.from) === from && String(l.to) === to)
    || (String(l.from) === to && String(l.to) === from));
  const older = mid === undefined ? between : between.filter((l) => l.id < Number(mid));
  const end = Math.max(0, older.length - (page - 1) * size);
  const start = Math.max(0, end - size);
  return older.slice(start, end);
}

function logEntry(req, log) {
  const entry = { id: log.id, text: log.text, from: log.from, to: log.to };
  if (log.sticker) entry.sticker = { id: log.sticker.id, url: pictureUrl(req, log.sticker.name) };
  return entry;
}

function handleRest(req, res) {
  const url = new URL(req.url, 'http://chat.invalid');
  // Segments are split before decoding, so an encoded "/" stays inside its segment.
  const segments = url.pathname.split('/').filter((s, i, all) => s !== '' || (i > 0 && i < all.length - 1))
    .map((s) => { try { return decodeURIComponent(s); } catch (e) { return null; } });
  const query = {};
  for (const [k, v] of url.searchParams) query[k] = v;
  const fields = { method: req.method, url: req.url, segments, query };

  if (segments.includes(null)) return send(res, 400, { error: 'bad address' });
  if (req.method !== 'GET') return send(res, 405, { error: 'only GET' });

  if (segments.length === 2 && segments[0] === 'pictures' && segments[1].endsWith('.png')) {
    return send(res, 200, picture(segments[1].slice(0, -4), 100), 'image/png');
  }

  // <key>/chat/get/?from&to&size&page[&mid]
  if (segments.length >= 3 && segments[1] === 'chat' && segments[2] === 'get') {
    record('rest', Object.assign({ kind: 'history' }, fields));
    if (scriptedAnswer('history', res)) return;
    if (segments[0] !== options.key) return send(res, 404, { error: 'unknown site key' });
    const size = Math.max(1, Math.min(100, parseInt(query.size, 10) || 10));
    const page = Math.max(1, parseInt(query.page, 10) || 1);
    return afterSiteThread(query.from, query.to, () => {
      const logs = historyPage(String(query.from), String(query.to), size, page, query.mid);
      const answer = () => send(res, 200, { logs: logs.map((l) => logEntry(req, l)) });
      // Pages held back a while (up to `historyDelayMs`, each its own time) land late and out of
      // order; held ones are answered when released, as the history then stands.
      if (state.holdHistory) state.heldHistory.push(() => {
        const now = historyPage(String(query.from), String(query.to), size, page, query.mid);
        send(res, 200, { logs: now.map((l) => logEntry(req, l)) });
      });
      else if (state.historyDelayMs > 0) setTimeout(answer, Math.floor(Math.random() * state.historyDelayMs));
      else answer();
    });
  }

  // <messageKey>/stickers
  if (segments.length === 2 && segments[1] === 'stickers') {
    record('rest', Object.assign({ kind: 'stickerGroups' }, fields));
    if (scriptedAnswer('stickerGroups', res)) return;
    if (memberOfKey(segments[0]) === null) return send(res, 403, { error: 'unknown member key' });
    return send(res, 200, state.stickerGroups.map((g) => ({
      id: g.id, name: g.name,
      thumb_50: pictureUrl(req, 'group-' + g.id), thumb_100: pictureUrl(req, 'group-' + g.id),
    })));
  }

  // <key>/stickers/<groupId>/?size=0&page=1
  if (segments.length >= 3 && segments[1] === 'stickers') {
    record('rest', Object.assign({ kind: 'stickers', groupId: segments[2] }, fields));
    if (scriptedAnswer('stickers', res)) return;
    if (segments[0] !== options.key) return send(res, 404, { error: 'unknown site key' });
    const group = state.stickers[segments[2]];
    if (!group) return send(res, 404, { error: 'unknown sticker group' });
    return send(res, 200, group.map((s) => ({
      id: s.id, type: s.type, url: pictureUrl(req, s.name),
      html: '<img src="' + pictureUrl(req, s.name) + '" alt="">',
      url_50: pictureUrl(req, s.name), url_100: pictureUrl(req, s.name),
    })));
  }

  // <key>/register/?secret&user_id&hash
  if (segments.length >= 2 && segments[1] === 'register') {
    // The secret never goes into a record.
    const safe = Object.assign({}, fields, { url: undefined, query: Object.assign({}, query, { secret: undefined }) });
    record('rest', Object.assign({ kind: 'register', secretMatches: query.secret === options.secret }, safe));
    if (scriptedAnswer('register', res)) return;
    if (segments[0] !== options.key) return send(res, 404, { error: 'unknown site key' });
    if (query.secret !== options.secret) return send(res, 403, { error: 'wrong secret' });
    if (!/^[0-9]+$/.test(query.user_id || '')) return send(res, 400, { error: 'bad user_id' });
    return send(res, 200, { message: memberKey(Number(query.user_id)) });
  }

  // <key>/site/?secret&url: the site names the address it hears reads on ("<url>chat/read/").
  if (segments.length >= 2 && segments[1] === 'site') {
    record('rest', { kind: 'site', method: req.method, url: query.url, secretMatches: query.secret === options.secret });
    if (segments[0] !== options.key) return send(res, 404, { error: 'unknown site key' });
    if (query.secret !== options.secret) return send(res, 403, { error: 'wrong secret' });
    if (!/^https?:\/\/[^/]+\/$/.test(query.url || '')) return send(res, 400, { error: 'bad url' });
    state.siteUrl = query.url;
    return send(res, 200, { ok: true });
  }

  record('rest', Object.assign({ kind: 'unknown' }, fields));
  return send(res, 404, { error: 'not found' });
}

// ---- socket.io --------------------------------------------------------------------------------------

const server = http.createServer(handleRest);
// socket.io 0.9 writes to sockets that a quick client has already closed; on Node 20 that EPIPE
// would end the process.
server.on('connection', (socket) => socket.on('error', () => {}));

const io = socketio.listen(server, { log: false });
io.set('browser client', false);
io.set('heartbeat interval', options.heartbeatInterval);
io.set('heartbeat timeout', options.heartbeatTimeout);
io.set('close timeout', options.closeTimeout);
io.set('polling duration', options.pollingDuration);
if (options.transports) io.set('transports', options.transports);

io.set('authorization', (handshake, callback) => {
  const member = memberOfKey(handshake.query.token);
  const accepted = member !== null && !state.refuseHandshakes;
  record('handshake', { query: handshake.query, accepted, member });
  callback(null, accepted);
});

const originalHandleUpgrade = io.handleUpgrade;
io.handleUpgrade = function (req, socket, head) {
  if (state.refuseWebSockets) {
    record('upgradeRefused', { url: req.url });
    socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
    return;
  }
  return originalHandleUpgrade.apply(this, arguments);
};

// Every packet a client sends, heartbeats included, as the tests' record of the wire.
const Transport = socketio.Transport;
const originalOnMessage = Transport.prototype.onMessage;
Transport.prototype.onMessage = function (packet) {
  record('packet', {
    sid: this.id, transport: this.name, type: packet.type, id: packet.id === undefined ? null : packet.id,
    ack: packet.ack === undefined ? null : packet.ack, endpoint: packet.endpoint || '',
    name: packet.name, args: packet.args, data: packet.data,
  });
  return originalOnMessage.apply(this, arguments);
};

// Packets the server makes itself (heartbeats, noops, disconnects, errors).
const originalPacket = Transport.prototype.packet;
Transport.prototype.packet = function (packet) {
  record('sent', { sid: this.id, transport: this.name, type: packet.type });
  return originalPacket.apply(this, arguments);
};

const members = new Map(); // member id -> Set of sockets

function socketsOf(member) {
  return members.get(Number(member)) || new Set();
}

function emitTo(member, name, payload) {
  let count = 0;
  for (const s of socketsOf(member)) {
    s.emit(name, payload);
    ++count;
  }
  return count;
}

function memberId(value) {
  const n = typeof value === 'number' ? value : /^\s*[0-9]+\s*$/.test(String(value)) ? Number(value) : NaN;
  return Number.isInteger(n) ? n : null;
}

// The site keeps which conversations were read: it hears each read at the address it named.
function reportRead(member, other) {
  if (!state.siteUrl) return;
  const target = new URL('chat/read/', state.siteUrl);
  target.searchParams.set('secret', options.secret);
  target.searchParams.set('member', String(member));
  target.searchParams.set('with', String(other));
  http.get(target, (res) => {
    record('readReported', { member, with: other, status: res.statusCode });
    res.resume();
  }).on('error', (error) => record('readReported', { member, with: other, error: String(error.message) }));
}

// ---- the demo site's mail ----------------------------------------------------------------------------

// The demo site's address, read from its port file each time: the site starts after this server,
// and a restarted site may take another port. Null when there is no site to ask.
function siteUrl() {
  if (!options.sitePortFile) return null;
  try {
    const port = parseInt(fs.readFileSync(options.sitePortFile, 'utf8').trim(), 10);
    return port > 0 && port < 65536 ? 'http://127.0.0.1:' + port + '/' : null;
  } catch (e) {
    return null;
  }
}

// One API call to the demo site; `done` gets its "output", or undefined when it did not answer.
function callSite(fields, done) {
  const url = siteUrl();
  if (!url) return done(undefined);
  const body = new URLSearchParams(fields).toString();
  let finished = false;
  const finish = (output) => {
    if (!finished) {
      finished = true;
      done(output);
    }
  };
  const req = http.request(url + 'api.php', {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded', 'Content-Length': Buffer.byteLength(body) },
  }, (res) => {
    const chunks = [];
    res.on('data', (chunk) => chunks.push(chunk));
    res.on('end', () => {
      try {
        finish(JSON.parse(Buffer.concat(chunks).toString('utf8')).output);
      } catch (e) {
        finish(undefined);
      }
    });
    res.on('error', () => finish(undefined));
  });
  req.on('error', () => finish(undefined));
  req.setTimeout(10000, () => req.destroy());
  req.end(body);
}

// The other member of a conversation of the demo account, or null for any other pair.
function demoPartner(a, b) {
  if (Number(a) === demoAccount && Number(b) !== demoAccount) return Number(b);
  if (Number(b) === demoAccount && Number(a) !== demoAccount) return Number(a);
  return null;
}

const isPair = (log, a, b) => (String(log.from) === String(a) && String(log.to) === String(b))
  || (String(log.from) === String(b) && String(log.to) === String(a));

// The demo site's thread with `other`: `done(messages)`, [] when there is none, undefined when
// the site did not answer.
function siteThread(other, done, page = 1) {
  callSite({ method: 'accountapi.getEmail', page: String(page) }, (output) => {
    const emails = output && Array.isArray(output.emails) ? output.emails : undefined;
    if (!emails) return done(undefined);
    if (emails.length === 0 || page >= 100) return done([]);
    const thread = emails.find((mail) => mail && Number(mail.user_id) === other);
    if (!thread) return siteThread(other, done, page + 1);
    callSite({ method: 'accountapi.getThread', thread_id: String(thread.thread_id) },
      (messages) => done(Array.isArray(messages) ? messages : undefined));
  });
}

// Conversations of the demo account and whether they were read from the site in this run: until
// one is, what is said in it waits, so that it lands after the site's lines; from then on every
// line is filed on the site as it is said, and the two stay alike.
const siteRead = new Map(); // other member -> { done, waiting: [function] }
let nextSiteLogId = siteLogIdFloor;

function afterSiteThread(a, b, fn) {
  const other = demoPartner(a, b);
  if (other === null || !siteUrl()) return fn();
  let entry = siteRead.get(other);
  if (entry && entry.done) return fn();
  if (entry) return entry.waiting.push(fn);
  entry = { done: false, waiting: [fn] };
  siteRead.set(other, entry);
  siteThread(other, (messages) => {
    if (messages === undefined) {
      // The site did not answer: what is kept here stands, and the next request asks again.
      siteRead.delete(other);
    } else {
      entry.done = true;
      // Stickers are not mail: those sent before stay.
      const stickers = state.logs.filter((l) => isPair(l, demoAccount, other) && l.sticker);
      const lines = messages.filter((m) => m && typeof m.text === 'string');
      nextSiteLogId -= lines.length;
      let id = nextSiteLogId;
      state.logs = state.logs.filter((l) => !isPair(l, demoAccount, other));
      for (const message of lines) {
        const from = Number(message.user_id) === other ? other : demoAccount;
        state.logs.push({ id: id++, from, to: from === other ? demoAccount : other, text: message.text });
      }
      state.logs.push(...stickers);
    }
    for (const waiting of entry.waiting) waiting();
  });
}

// Lines are filed one after another, in the order they were said.
let filing = Promise.resolve();

// Files a line of a conversation of the demo account in its mail thread on the site (the line the
// other member says goes in as theirs). Stickers are not mail: one is filed as the thread's latest
// line only (`sticker`), so its inbox row says so, and the thread shows none.
function fileOnSite(from, to, text, sticker) {
  const other = demoPartner(from, to);
  if (other === null || (text === undefined && !sticker) || !siteUrl()) return;
  const fields = { method: 'accountapi.sendEmail', to: String(to), message: sticker ? '' : text };
  if (sticker) fields.sticker = '1';
  if (from === other) fields.from = String(other);
  filing = filing.then(() => new Promise((resolve) => callSite(fields, (output) => {
    if (output === undefined || (output && output.error))
      process.stderr.write('chat-server: the demo site did not file a chat line\n');
    resolve();
  })));
}

// ---- saying something ---------------------------------------------------------------------------------

// What a member who is not connected may answer: a few words that fit what was said to them (a
// greeting, a goodbye, thanks, a question, anything else), checked in that order.
const replies = [
  [/^\s*(hi|hello|hey|hiya|good (morning|afternoon|evening))\b/i,
    ['Hi! How are you?', 'Hey, good to hear from you!', 'Hello! What are you up to?']],
  [/\b(bye|see you|talk (soon|later)|good ?night|gotta go)\b/i,
    ['Bye! Talk soon.', 'See you!', 'Night, speak tomorrow.']],
  [/\b(thanks|thank you|cheers)\b/i, ["You're welcome!", 'Any time.', 'Glad I could help.']],
  [/\?\s*$/,
    ["Good question. Let me check and I'll get back to you.", 'I think so, yes.',
      "Not sure yet, I'll tell you tomorrow.", 'Hmm, maybe. What do you think?']],
  [/[\s\S]*/,
    ['Ha, true!', 'Sounds good to me.', 'Oh nice, tell me more later.', "On the bus, I'll write when I'm home.",
      'Haha, I knew you would say that.', 'Perfect.']],
];

// The few words that fit `text`.
function repliesTo(text) {
  return replies.find(([said]) => said.test(text))[1];
}
const stickerReplies = ['Ha, love it!', 'That one is so you.', ':)'];
// Once the fitting words are all given, a member says something that fits anything.
const neutralReplies = ['Mm, okay.', 'Right.', 'Let me think about that one.', 'Fair enough.', 'Ha, maybe.'];

// Now and then a member who is not connected answers: two lines in three of the conversation get a
// short reply after a moment of typing, fitting what was said and never one they gave before.
function replyTo(from, to, text) {
  if (!options.replies || socketsOf(to).size > 0) return;
  const conversation = state.logs.filter((l) => isPair(l, from, to));
  const count = conversation.filter((l) => String(l.from) === String(from)).length;
  if (count % 3 === 0) return;
  const pool = text === undefined ? stickerReplies : repliesTo(text);
  // Never the words they gave before in this conversation while the pool has others; then something
  // neutral, and never what they said last.
  const theirs = conversation.filter((l) => String(l.from) === String(to)).map((l) => l.text);
  const given = new Set(theirs);
  const fresh = (list) => {
    for (let i = 0; i < list.length; ++i) {
      const candidate = list[(to * 7 + count + i) % list.length];
      if (!given.has(candidate)) return candidate;
    }
    return undefined;
  };
  const last = theirs[theirs.length - 1];
  let reply = fresh(pool) || fresh(neutralReplies);
  for (let i = 0; reply === undefined || reply === last; ++i)
    reply = neutralReplies[(to * 7 + count + i) % neutralReplies.length];
  setTimeout(() => emitTo(from, 'receive:composing', { userId: to }), 400);
  setTimeout(() => {
    state.logs.push({ id: state.nextLogId++, from: to, to: from, text: reply });
    emitTo(from, 'receive:message', { userId: to, message: reply });
    fileOnSite(to, from, reply);
  }, 1500);
}

// A line `member` says to `to`: kept, passed on unless `to` blocked the member, and filed on the
// demo site. Its id, for the acknowledgement.
function say(member, to, text) {
  const id = state.nextLogId++;
  afterSiteThread(member, to, () => {
    state.logs.push({ id, from: member, to, text });
    if (!state.blocked.has(to + '>' + member)) {
      emitTo(to, 'receive:message', { userId: member, message: text });
      replyTo(member, to, text);
    }
    fileOnSite(member, to, text);
  });
  return id;
}

// A sticker `member` sends to `to`: kept, passed on unless `to` blocked the member, and filed on the
// demo site as the thread's latest line. Its id, for the acknowledgement.
function sendSticker(member, to, sticker) {
  const log = { id: state.nextLogId++, from: member, to, text: '', sticker };
  state.logs.push(log);
  if (!state.blocked.has(to + '>' + member)) {
    const host = options.host + ':' + server.address().port;
    emitTo(to, 'receive:sticker', { userId: member, sticker: { id: sticker.id, url: pictureUrl({ headers: { host } }, sticker.name) } });
    replyTo(member, to);
  }
  fileOnSite(member, to, undefined, true);
  return log.id;
}

io.sockets.on('connection', (socket) => {
  const handshake = io.handshaken[socket.id] || {};
  const member = memberOfKey((handshake.query || {}).token);
  if (!members.has(member)) members.set(member, new Set());
  members.get(member).add(socket);
  record('connect', { sid: socket.id, member, transport: io.transports[socket.id] && io.transports[socket.id].name });

  socket.on('disconnect', (reason) => {
    socketsOf(member).delete(socket);
    record('disconnect', { sid: socket.id, member, reason: String(reason) });
  });

  if (state.dropNext.count > 0) {
    state.dropNext.count -= 1;
    const how = state.dropNext.how;
    record('drop', { sid: socket.id, how });
    setImmediate(() => {
      if (how === 'close') {
        const transport = io.transports[socket.id];
        if (transport && transport.socket) transport.socket.destroy();
        else if (transport) transport.close();
      } else {
        socket.disconnect();
      }
    });
    return;
  }

  const acknowledge = (name, ack, value) => {
    if (typeof ack === 'function') {
      ack(value);
      record('ack', { sid: socket.id, name, value });
    }
  };
  const firstArgument = (data) => (data && typeof data === 'object' && !Array.isArray(data) ? data : {});
  // The acknowledgement callback comes after however many arguments the client sent.
  const handle = (name, handler) => socket.on(name, function () {
    const args = Array.prototype.slice.call(arguments);
    const ack = typeof args[args.length - 1] === 'function' ? args.pop() : null;
    handler(args[0], ack);
  });

  handle('send:message', (data, ack) => {
    const d = firstArgument(data);
    const to = memberId(d.userId);
    if (to === null || typeof d.message !== 'string') return acknowledge('send:message', ack, 'rejected');
    acknowledge('send:message', ack, { id: say(member, to, d.message) });
  });

  handle('send:sticker', (data, ack) => {
    const d = firstArgument(data);
    const to = memberId(d.userId);
    const sticker = findSticker(d.id);
    if (to === null || !sticker) return acknowledge('send:sticker', ack, 'rejected');
    acknowledge('send:sticker', ack, { id: sendSticker(member, to, sticker) });
  });

  handle('send:composing', (data, ack) => {
    const to = memberId(firstArgument(data).userId);
    if (to !== null && !state.blocked.has(to + '>' + member)) emitTo(to, 'receive:composing', { userId: member });
    acknowledge('send:composing', ack, 'ok');
  });

  handle('send:read', (data, ack) => {
    const other = memberId(firstArgument(data).userId);
    if (other !== null) reportRead(member, other);
    acknowledge('send:read', ack, 'ok');
  });

  handle('commit:block', (data, ack) => {
    const other = memberId(firstArgument(data).userId);
    if (other !== null) state.blocked.add(member + '>' + other);
    acknowledge('commit:block', ack, 'ok');
  });

  handle('commit:unblock', (data, ack) => {
    const other = memberId(firstArgument(data).userId);
    if (other !== null) state.blocked.delete(member + '>' + other);
    acknowledge('commit:unblock', ack, 'ok');
  });

  handle('commit:delete', (data, ack) => {
    const other = memberId(firstArgument(data).userId);
    if (other !== null) {
      state.logs = state.logs.filter((l) => !((l.from === member && l.to === other) || (l.from === other && l.to === member)));
    }
    acknowledge('commit:delete', ack, 'ok');
  });

  // Any other event is still acknowledged.
  const known = new Set(['send:message', 'send:sticker', 'send:composing', 'send:read', 'commit:block', 'commit:unblock', 'commit:delete']);
  const originalEmit = socket.$emit;
  socket.$emit = function (name) {
    if (!known.has(name) && name !== 'disconnect' && name !== 'newListener') {
      const last = arguments[arguments.length - 1];
      acknowledge(name, typeof last === 'function' ? last : null, 'ok');
    }
    return originalEmit.apply(this, arguments);
  };
});

// ---- control (tests) --------------------------------------------------------------------------------

function targets(command) {
  if (command.sid) {
    const s = io.sockets.sockets[command.sid];
    return s ? [s] : [];
  }
  if (command.member !== undefined) return [...socketsOf(command.member)];
  return Object.values(io.sockets.sockets);
}

function runCommand(command) {
  switch (command.cmd) {
    case 'keyFor':
      return { key: memberKey(memberId(command.member)) };
    case 'refuseHandshakes':
      state.refuseHandshakes = !!command.value;
      return {};
    case 'refuseWebSockets':
      state.refuseWebSockets = !!command.value;
      return {};
    case 'dropNext':
      state.dropNext = { count: Number(command.count) || 0, how: command.how === 'close' ? 'close' : 'packet' };
      return {};
    case 'emit': {
      // `raw` is the packet's data as written, so tests can send shapes no server would build;
      // `times` sends it that many times in a row, as a burst.
      const list = targets(command);
      const times = Math.max(1, Number(command.times) || 1);
      for (const s of list) {
        for (let i = 0; i < times; ++i) {
          if (command.raw !== undefined) s.dispatch('5:::' + command.raw);
          else s.emit.apply(s, [command.name].concat(command.args || []));
        }
      }
      return { delivered: list.length };
    }
    case 'packet': {
      const list = targets(command);
      for (const s of list) s.dispatch(command.packet);
      return { delivered: list.length };
    }
    case 'disconnect': {
      const list = targets(command);
      for (const s of list) {
        if (command.how === 'close') {
          const transport = io.transports[s.id];
          if (transport && transport.socket) transport.socket.destroy();
        } else {
          s.disconnect();
        }
      }
      return { disconnected: list.length };
    }
    case 'script':
      if (!state.scripted[command.kind]) throw new Error('unknown kind ' + command.kind);
      // body: a text sent as it is, or any JSON value sent as JSON.
      state.scripted[command.kind].push({
        status: command.status, body: command.body, contentType: command.contentType,
        drop: !!command.drop, delayMs: Number(command.delayMs) || 0,
      });
      return {};
    case 'resetScripts':
      for (const kind of Object.keys(state.scripted)) state.scripted[kind] = [];
      state.historyDelayMs = 0;
      state.holdHistory = false;
      for (const answer of state.heldHistory.splice(0)) answer();
      return {};
    case 'holdHistory':
      state.holdHistory = true;
      return {};
    case 'releaseHistory': {
      state.holdHistory = false;
      const held = state.heldHistory.splice(0);
      for (const answer of held) answer();
      return { released: held.length };
    }
    case 'historyDelay':
      state.historyDelayMs = Number(command.ms) || 0;
      return {};
    case 'say': {
      // As if `from` had sent the line over its socket.
      const from = memberId(command.from), to = memberId(command.to);
      if (from === null || to === null) throw new Error('say needs from and to');
      if (command.sticker !== undefined) {
        const sticker = findSticker(command.sticker);
        if (!sticker) throw new Error('no sticker ' + command.sticker);
        return { id: sendSticker(from, to, sticker) };
      }
      if (typeof command.text !== 'string') throw new Error('say needs a text or a sticker');
      return { id: say(from, to, command.text) };
    }
    case 'sayMany': {
      // `count` lines from `from` to `to`, texts `prefix` followed by their number from `first`.
      const from = memberId(command.from), to = memberId(command.to);
      if (from === null || to === null) throw new Error('sayMany needs from and to');
      const first = Number(command.first) || 0;
      for (let i = 0; i < Number(command.count); ++i) say(from, to, String(command.prefix) + (first + i));
      return {};
    }
    case 'addLogs': {
      // `count` lines kept as history only, numbered as sayMany numbers them.
      const first = Number(command.first) || 0;
      for (let i = 0; i < Number(command.count); ++i)
        state.logs.push({ id: state.nextLogId++, from: command.from, to: command.to, text: String(command.prefix) + (first + i) });
      return {};
    }
    case 'addLog': {
      const log = { id: command.id !== undefined ? command.id : state.nextLogId++, from: command.from, to: command.to, text: command.text };
      state.logs.push(log);
      return { id: log.id };
    }
    case 'connections':
      return { sids: Object.keys(io.sockets.sockets) };
    default:
      throw new Error('unknown command ' + command.cmd);
  }
}

if (options.control) {
  const lines = readline.createInterface({ input: process.stdin });
  lines.on('line', (line) => {
    if (!line.trim()) return;
    let command;
    try {
      command = JSON.parse(line);
    } catch (e) {
      return record('reply', { ok: false, error: 'not JSON' });
    }
    try {
      record('reply', Object.assign({ ok: true, seq: command.seq }, runCommand(command)));
    } catch (e) {
      record('reply', { ok: false, seq: command.seq, error: String(e.message) });
    }
  });
  // The test that started us has gone.
  lines.on('close', () => process.exit(0));
}

// ---- start ----------------------------------------------------------------------------------------------

server.listen(options.port, options.host, () => {
  const port = server.address().port;
  if (options.portFile) {
    const temporary = options.portFile + '.' + process.pid + '.tmp';
    fs.writeFileSync(temporary, String(port));
    fs.renameSync(temporary, path.resolve(options.portFile));
  }
  record('listening', { port });
  if (!options.control) process.stderr.write('chat-server: listening on http://' + options.host + ':' + port + '/\n');
});
server.on('error', (error) => fail(String(error.message)));

// The second port hands every request and upgrade to the first server's listeners, so both ports
// share one socket.io manager and one set of members.
if (options.alsoListen !== null) {
  const second = http.createServer((req, res) => server.emit('request', req, res));
  second.on('connection', (socket) => socket.on('error', () => {}));
  second.on('upgrade', (req, socket, head) => server.emit('upgrade', req, socket, head));
  second.on('error', (error) => {
    process.stderr.write('chat-server: port ' + options.alsoListen + ' not available (' + error.code + '); going on without it\n');
  });
  second.listen(options.alsoListen, options.host);
}
process.on('SIGTERM', () => process.exit(0));
process.on('SIGINT', () => process.exit(0));
