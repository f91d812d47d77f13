// A local OAuth 2 issuer for the session and account tests, with the product's profile route.
// Usage: node provider.mjs <folder holding node_modules> [port] [--until-input-ends]
// Listens on 127.0.0.1 at the port given (a build configured for it, run by hand; 0 or none: one the
// system picks), and prints that port as its first line; runs until stopped by its process id or, with
// --until-input-ends, until its standard input ends: a test holds the other end, so its issuer does
// not outlive it.
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const modules = path.join(process.argv[2] ?? '.', 'node_modules');
const { default: Provider, errors } = await import(
  pathToFileURL(path.join(modules, 'oidc-provider', 'lib', 'index.js')).href);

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
    AccessToken: 3600, AuthorizationCode: 60, Grant: 86400, IdToken: 3600, Interaction: 3600,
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
async function profile(req, res) {
  const send = (status, body) => {
    res.writeHead(status, { 'content-type': 'application/json' });
    res.end(typeof body === 'string' ? body : JSON.stringify(body));
  };
  const auth = req.headers.authorization ?? '';
  const token = auth.startsWith('Bearer ') ? await provider.AccessToken.find(auth.slice(7)) : undefined;
  const grant = token ? await provider.Grant.find(token.grantId) : undefined;
  if (!token || token.isExpired || !grant) {
    send(401, { error: { code: 'unauthorized', message: 'the token is not valid' } });
    return;
  }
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

const oauth = provider.callback();
server.on('request', (req, res) => {
  if (req.url === '/v1/storefront/profile' && req.method === 'GET') {
    profile(req, res).catch((error) => {
      console.error(error);
      res.writeHead(500);
      res.end();
    });
    return;
  }
  oauth(req, res);
});
console.log(port);
if (process.argv[4] === '--until-input-ends') {
  process.stdin.on('end', () => process.exit(0));
  process.stdin.on('error', () => process.exit(0));
  process.stdin.resume();
}
