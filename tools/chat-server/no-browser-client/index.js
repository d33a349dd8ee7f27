// The server asks this package only for its version and, when a browser requests the client
// script, for a bundle. The chat server switches that script off, so no bundle is ever built.
exports.version = '0.9.16';
exports.dist = __dirname;
exports.builder = function (transports, options, callback) {
  if (typeof options === 'function') callback = options;
  callback(new Error('no browser client is served'));
};
