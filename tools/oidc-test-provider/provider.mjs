// A local OAuth 2 issuer for the session and account tests, with the product's profile route and an
// empty list of the person's servers.
// Usage: node provider.mjs <folder holding node_modules> [port] [--until-input-ends]
//   [--access-token-seconds=N]
// Listens on 127.0.0.1 at the port given (a build configured for it, run by hand; 0 or none: one the
// system picks), and prints that port as its first line; runs until stopped by its process id or, with
// --until-input-ends, until its standard input ends: a test holds the other end, so its issuer does
// not outlive it. Access tokens last N seconds (an hour without the flag).
// For a test that needs a token answer on its way, or what the API was asked, routes of its own:
//   POST /test/hold-tokens[?ms=M]  token answers from now on are made (a refresh token rotated) but held
//                                  back: M milliseconds each, or until released
//   POST /test/release-tokens      the held answers go out; answers are no longer held
//   GET  /test/token-requests      {"arrived": token requests so far, "held": answers held now,
//                                  "dropped": held answers whose client went before they were sent}
//   GET  /test/api-requests        {"arrived": requests under the resource so far, any route}
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const modules = path.join(process.argv[2] ?? '.', 'node_modules');
const { default: Provider, errors } = await import(
  pathToFileURL(path.join(modules, 'oidc-provider', 'lib', 'index.js')).href);

const flags = process.argv.slice(4);
const untilInputEnds = flags.includes('--until-input-ends');
const accessTokenFlag = flags.find((flag) => flag.startsWith('--access-token-seconds='));
const accessTokenSeconds = accessTokenFlag ? Number(accessTokenFlag.split('=')[1]) : 3600;

const server = http.createServer();
await new Promise((resolve) => server.listen(Number(process.argv[3] ?? 0), '127.0.0.1', resolve));
const { port } = server.address();
// The issuer the program is configured with: no trailing "/".
const issuer = `http://127.0.0.1:${port}`;
const resource = `${issuer}/v1/storefront`;

const provider = new Provider(issuer, {
  clients: [{
    client_id: 'tavix',
    application_type: 'native',
    token_endpoint_auth_method: 'none',
    // Any loopback port passes for a native client.
    redirect_uris: ['http://127.0.0.1/callback'],
    grant_types: ['authorization_code', 'refresh_token'],
    response_types: ['code'],
  }],
  routes: {
    authorization: '/oauth/authorize',
    token: '/oauth/token',
    revocation: '/oauth/revoke',
    jwks: '/oauth/jwks',
    userinfo: '/oauth/userinfo',
    end_session: '/oauth/end_session',
  },
  scopes: ['offline_access'],
  pkce: { required: () => true },
  features: {
    devInteractions: { enabled: true },
    revocation: { enabled: true },
    resourceIndicators: {
      enabled: true,
      defaultResource: () => resource,
      useGrantedResource: () => true,
      getResourceServerInfo: (_ctx, indicator) => {
        if (indicator !== resource) throw new errors.InvalidTarget();
        return { scope: 'app:storefront', audience: resource, accessTokenFormat: 'opaque' };
      },
    },
  },
  // The program asks without prompt=consent, which would otherwise drop offline_access.
  issueRefreshToken: async (_ctx, client) => client.grantTypeAllowed('refresh_token'),
  rotateRefreshToken: true,
  cookies: { keys: ['a test key, not a secret'] },
  ttl: {
    AccessToken: accessTokenSeconds, AuthorizationCode: 60, Grant: 86400, IdToken: 3600, Interaction: 3600,
    RefreshToken: 86400, Session: 86400,
  },
});
provider.on('server_error', (_ctx, error) => console.error(error));

// The product's profile, for a bearer token this issuer gave out and still holds (not expired, its grant
// not revoked). The answer follows the dev-login name the person signed in with.
const profiles = {
  noname: [200, { id: 'u-noname', email: 'noname@example.com', username: 'noname', name: null,
                  ageConfirmationRequired: false }],
  emptyname: [200, { id: 'u-empty', email: 'empty@example.com', username: 'emptyname', name: '',
                     ageConfirmationRequired: false }],
  refused: [401, { error: { code: 'unauthorized', message: 'not for this app' } }],
  forbidden: [403, { error: { code: 'forbidden', message: 'not allowed' } }],
  outdated: [426, { error: { code: 'upgrade_required', message: 'update the app' } }],
};
function sender(res) {
  return (status, body) => {
    res.writeHead(status, { 'content-type': 'application/json' });
    res.end(typeof body === 'string' ? body : JSON.stringify(body));
  };
}
// The access token of a bearer header this issuer gave out and still holds; else the 401 is sent.
async function bearer(req, send) {
  const auth = req.headers.authorization ?? '';
  const token = auth.startsWith('Bearer ') ? await provider.AccessToken.find(auth.slice(7)) : undefined;
  const grant = token ? await provider.Grant.find(token.grantId) : undefined;
  if (!token || token.isExpired || !grant) {
    send(401, { error: { code: 'unauthorized', message: 'the token is not valid' } });
    return undefined;
  }
  return token;
}
async function profile(req, res) {
  const send = sender(res);
  const token = await bearer(req, send);
  if (!token) return;
  const login = token.accountId;
  if (login === 'badjson') {
    send(200, '{"id":');
    return;
  }
  const [status, body] = profiles[login] ?? [200, {
    id: `u-${login}`, email: `${login}@example.com`, username: login, name: `${login} Example`,
    ageConfirmationRequired: false,
  }];
  send(status, body);
}

// Token answers held back: the answer is made, so a rotation has happened, and only its sending waits.
const tokens = { arrived: 0, holding: false, holdMs: 0, held: [], dropped: 0 };
const api = { arrived: 0 };
function holdAnswer(res) {
  const end = res.end.bind(res);
  let send;
  const forget = () => {
    tokens.held = tokens.held.filter((other) => other !== send);
  };
  res.end = (...args) => {
    if (res.destroyed) return end(...args);
    send = () => {
      forget();
      end(...args);
    };
    tokens.held.push(send);
    if (tokens.holdMs > 0) setTimeout(send, tokens.holdMs);
    return res;
  };
  // The client went before its answer was sent: the answer was made (a code spent, a token rotated) and
  // is lost.
  res.on('close', () => {
    if (res.writableFinished) return;
    forget();
    ++tokens.dropped;
  });
}

function testRoute(req, res) {
  const url = new URL(req.url, issuer);
  const send = (body) => {
    res.writeHead(200, { 'content-type': 'application/json' });
    res.end(JSON.stringify(body));
  };
  if (url.pathname === '/test/hold-tokens' && req.method === 'POST') {
    tokens.holding = true;
    tokens.holdMs = Number(url.searchParams.get('ms') ?? 0);
    send({});
  } else if (url.pathname === '/test/release-tokens' && req.method === 'POST') {
    tokens.holding = false;
    for (const answer of [...tokens.held]) answer();
    send({});
  } else if (url.pathname === '/test/token-requests' && req.method === 'GET') {
    send({ arrived: tokens.arrived, held: tokens.held.length, dropped: tokens.dropped });
  } else if (url.pathname === '/test/api-requests' && req.method === 'GET') {
    send({ arrived: api.arrived });
  } else {
    return false;
  }
  return true;
}

// The person's servers: none, so the program's readings of them succeed.
async function guilds(req, res) {
  const send = sender(res);
  if (await bearer(req, send)) send(200, { items: [], nextCursor: null });
}

const oauth = provider.callback();
server.on('request', (req, res) => {
  if (req.url.startsWith('/test/') && testRoute(req, res)) return;
  if (req.url.startsWith('/v1/storefront')) ++api.arrived;
  if (req.url === '/oauth/token' && req.method === 'POST') {
    ++tokens.arrived;
    if (tokens.holding) holdAnswer(res);
  }
  const route = { '/v1/storefront/profile': profile, '/v1/storefront/guilds': guilds }[req.url.split('?')[0]];
  if (route && req.method === 'GET') {
    route(req, res).catch((error) => {
      console.error(error);
      res.writeHead(500);
      res.end();
    });
    return;
  }
  oauth(req, res);
});
console.log(port);
if (untilInputEnds) {
  process.stdin.on('end', () => process.exit(0));
  process.stdin.on('error', () => process.exit(0));
  process.stdin.resume();
}
